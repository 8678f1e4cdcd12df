"""The head of a netpbm picture (P4, P5, P6): its first count whitespace-separated fields and the offset of the
pixels after the single whitespace that ends the head."""


def head_fields(data, count):
    fields, at = [], 0
    while len(fields) < count:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return fields, at + 1
