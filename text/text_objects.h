// The text objects of the drawing under whole-drawing transforms: the
// question whether they take part.
#pragma once

// Asks whether the text lines take part in a whole-drawing transform:
// "convert them into vectors of their layers first", "transform them with
// the drawing" (F1) or cancel (F2). True when they take part.
bool AskIncludeTexts();
