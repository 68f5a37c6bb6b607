"""Writes generated text files: UTF-8 with LF line ends on every system, folders made as needed."""
import os


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write(text)
