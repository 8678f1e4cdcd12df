#!/usr/bin/env python3
"""Writes the seeds of the text-command and vhf controllers into
fuzz/corpus/serial_replies/ (layout: see serial_reply_inputs.h), made here."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "serial_replies")


def answers(text, gap=1):
    return b"".join(bytes([gap, c]) for c in text)


def put(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


TEXT, VHF = 6, 7
NONE = 4
ready = b"OS B\r\nOE\r\n" + b"0OT 0 0 0\r\n" * 3
put("text_controller_ready.bin", bytes([TEXT, NONE, 0, 0, 0]) + answers(ready))
put("text_controller_not_ready_ox.bin",
    bytes([TEXT, NONE, 0, 0, 0]) + answers(b"OS N\r\nOX 123\r\nOE\r\n" + b"0" * 5 + b"OT 4 5.5 -6\r\n"))
put("text_controller_silent.bin", bytes([TEXT, NONE, 0, 0, 0]))
put("text_controller_ox_silent.bin", bytes([TEXT, NONE, 0, 0, 0]) + answers(b"OS N\r\n"))
put("text_controller_sensor_never.bin", bytes([TEXT, NONE, 0, 0, 0]) + answers(b"OS B\r\nOE\r\n" + b"1" * 40))
setup = b"{set-up}G 1\r\n{more\nH}X 2"
put("vhf_setup_file.bin", bytes([VHF, NONE, 0, 0, 0, len(setup)]) + setup)
put("vhf_line_gone.bin", bytes([VHF, NONE, 32, 0, 0, len(setup)]) + setup)
