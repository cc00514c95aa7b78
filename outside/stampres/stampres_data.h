// The stamp resource module's readable source: what the generator writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Stamp
{
    unsigned id;
    std::string english; // the stamp's name
    std::string japanese;
    std::vector<uint8_t> dib; // the RT_BITMAP resource: a packed DIB
};

const std::vector<Stamp> &Stamps();
