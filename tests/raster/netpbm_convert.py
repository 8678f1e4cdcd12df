#!/usr/bin/python3
"""Converts a picture with a netpbm program: the program and its options
read IN and their output becomes OUT (ppmtopcx -packed, pnmtopng ...).
Usage: netpbm_convert.py PROGRAM [OPTION ...] IN OUT
"""
import subprocess
import sys

with open(sys.argv[-1], "wb") as out:
    subprocess.run(sys.argv[1:-1], stdout=out, stderr=subprocess.DEVNULL, check=True)
