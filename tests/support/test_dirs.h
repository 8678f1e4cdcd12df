// The folders of the build under test: the build folder (program, data
// files, the npm reader), the source folder and the test fixtures. The
// macros TORV_BINARY_DIR, TORV_SOURCE_DIR and TORV_FIXTURES_DIR call these.
#pragma once

const char* TorvTestBinaryDir();
const char* TorvTestSourceDir();
const char* TorvTestFixturesDir();
