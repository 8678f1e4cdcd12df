#!/usr/bin/python3
"""Writes a PBM picture as a 1-bit PCX with netpbm: ppmtopcx -packed.
Usage: pbm_to_pcx.py IN.pbm OUT.pcx
"""
import subprocess
import sys

with open(sys.argv[2], "wb") as out:
    subprocess.run(["ppmtopcx", "-packed", sys.argv[1]], stdout=out, stderr=subprocess.DEVNULL, check=True)
