// Writes the resource module zvres.rsc: the model range, the paper table,
// the strings, the device fonts (lists, metrics, IFIMETRICS), and every model's records.
#include <cstdio>
#include <exception>

#include "model_builder.h"
#include "resource_types.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zvres_gen <output file>\n");
        return 2;
    }
    try {
        zvres::ContainerWriter w;
        // The model range, then the form service's value list: count, the
        // model whose form memory levels go with it, the list's offset, the list.
        w.AddRaw(RES_MODELRANGE, RESID_MODELRANGE,
                 Bytes()
                     .u16(MODEL_DESK1200)
                     .u16(MODEL_OFFICE6600C)
                     .u16(5)
                     .u16(MODEL_OFFICE5500C)
                     .u16(10)
                     .u16(3)
                     .u16(1)
                     .u16(3)
                     .u16(2)
                     .u16(1)
                     .b);
        AddPaperTable(&w);
        AddStrings(&w);
        AddFontLists(&w);
        AddDesk1200(&w);
        AddOffice5500C(&w);
        AddDesk1200J(&w);
        AddOffice6600C(&w);
        // Type 518 (character tables) is added here by the page command
        // generator sources.
        w.WriteFile(argv[1]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zvres_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
