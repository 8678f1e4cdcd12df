"""What the seed makers of the fuzz targets share: the corpus folder of a
target and the writing of its seeds, each a file of its name."""

import os


def corpus_folder(target):
    """The seed folder of a target: fuzz/corpus/<target>."""
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", target)


def write_seeds(folder, seeds):
    """Writes each seed (name -> bytes) into the folder."""
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
