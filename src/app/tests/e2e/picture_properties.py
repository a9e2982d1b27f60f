#!/usr/bin/env python3
"""A picture's properties opened from its context menu: the file page tells its type in Chinese and its size as
the file system has it, and the Exif tab shows the camera's make and model and the picture's size from the Exif
block the test writes into it."""

import os
import struct

import mirelto_e2e as e2e

PROPERTIES_TITLE = '属性'
FILE_SIZE_ID = 1570
FILE_NAME_ID = 1567
FILE_TYPE_ID = 1568
EXIF_TAB_ID = 1559
OK_ID = 1
MAKE, MODEL = 'Maker Optical', 'Model X100'
# The picture writer's pictures.
WIDTH, HEIGHT = 640, 480


def exif_segment(make, model):
    """An APP1 segment with a little-endian Exif block whose first directory holds the make and the model."""
    texts = [(0x10F, make.encode() + b'\0'), (0x110, model.encode() + b'\0')]
    directory_size = 2 + 12 * len(texts) + 4
    values = b''
    entries = b''
    for tag, text in texts:
        entries += struct.pack('<HHII', tag, 2, len(text), 8 + directory_size + len(values))
        values += text
    tiff = b'II*\0' + struct.pack('<I', 8) + struct.pack('<H', len(texts)) + entries + struct.pack('<I', 0) + values
    payload = b'Exif\0\0' + tiff
    return b'\xff\xe1' + struct.pack('>H', len(payload) + 2) + payload


def add_exif(path, make, model):
    with open(path, 'rb') as picture:
        data = picture.read()
    assert data[:2] == b'\xff\xd8', 'a JPEG file'
    with open(path, 'wb') as picture:
        picture.write(data[:2] + exif_segment(make, model) + data[2:])


def size_text(count):
    """The file page's size text: three significant digits in the largest unit up to megabytes, then the exact
    count."""
    exact = '{:,} 字节'.format(count)
    kb = count / 1024
    mb = kb / 1024 if int(kb) >= 1 else 0
    for value, unit in ((mb, 'MB'), (kb, 'KB')):
        if int(value) >= 1:
            digits = 0 if value > 99.999999 else 1 if value > 9.999999 else 2
            return '%.*f %s (%s)' % (digits, value, unit, exact)
    return '%d B (%s)' % (count, exact)


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(2)
        picture = os.path.join(program.pictures, 'picture-1.jpg')
        add_exif(picture, MAKE, MODEL)
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, 2)

        properties = program.open_properties(main, 'picture-1.jpg')
        assert program.control(properties, id=FILE_NAME_ID).text == 'picture-1.jpg'
        # The desktop's name of the type, in the program's language.
        file_type = program.control(properties, id=FILE_TYPE_ID).text
        assert file_type == 'JPEG 图像', file_type
        size = program.control(properties, id=FILE_SIZE_ID).text
        assert size == size_text(os.path.getsize(picture)), size
        program.screenshot('file_page', properties.rect)

        program.click(program.control(properties, id=EXIF_TAB_ID))
        exif_page = e2e.wait_for(lambda: program.find_control(properties, id=0, text='Exif'), 'the Exif page')
        e2e.wait_for(lambda: program.window(exif_page).visible, 'the Exif page to show')
        rows = dict(item.text.split('\t', 1) for item in program.items(exif_page))
        assert rows['相机制造商'] == MAKE, rows
        assert rows['照相机型号'] == MODEL, rows
        assert rows['分辨率'] == '%d * %d' % (WIDTH, HEIGHT), rows
        program.screenshot('exif_page', properties.rect)

        program.click(program.control(properties, id=OK_ID))
        e2e.wait_for(lambda: not program.windows(title=PROPERTIES_TITLE), 'the properties window to hide')

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)
