// The stamp resource module (key StampResourceModule): the pictures of the
// predefined bitmap marks, as RT_BITMAP resources without a file header, and
// the name of each picture as a string of the same id, and again at id +
// 10000 in English and in Japanese, as the UI resource module keeps its
// strings. A predefined mark
// of the tag data names its picture by the id in the first two bytes of its
// image field.
#pragma once

#define STAMP_CONFIDENTIAL 101 // 1 bit, 40-byte header
#define STAMP_DRAFT        102 // 1 bit, 40-byte header
#define STAMP_COPY         103 // 8 bits, 256 greys, 40-byte header
#define STAMP_APPROVED     104 // 1 bit, 12-byte (core) header
#define STAMP_FIRST        STAMP_CONFIDENTIAL
#define STAMP_LAST         STAMP_APPROVED
