// Values of the driver's packed records in tests. A packed field may lie at
// any address, so a test never binds a reference to it (gtest's comparisons
// take their arguments by reference) nor walks it through a typed pointer:
// it copies the value out first.
#pragma once

#include <cstring>
#include <vector>

// A copy of a packed field's value: `EXPECT_EQ(Val(dp.wTrayRows), 3)`.
template <class T>
T Val(T value)
{
    return value;
}

// The first n words of a packed array of words.
inline std::vector<unsigned> PackedWords(const void *pArray, size_t n)
{
    std::vector<unsigned> v;
    for (size_t i = 0; i < n; i++) {
        unsigned short w;
        std::memcpy(&w, (const unsigned char *)pArray + 2 * i, sizeof w);
        v.push_back(w);
    }
    return v;
}
