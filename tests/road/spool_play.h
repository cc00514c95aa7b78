// Playing a document through the engine and the printer's graphics DLL, as
// an application's drawing reaches the driver, for the spool road tests.
#pragma once

#include <string>

#include "zvplat/docplayer.h"
#include "zvplat/engine_session.h"

namespace zvroadtest {

// Parses the document and plays it into the printer as job 1. "" when it
// played; otherwise what failed.
inline std::string PlayIntoPrinter(const std::string &printer, const std::string &document)
{
    zvplat::DocParseResult parsed = zvplat::ParseDocument(document);
    if (!parsed.ok)
        return "document line " + std::to_string(parsed.line) + ": " + parsed.message;
    zvplat::EngineSession session;
    if (!session.Open(printer))
        return "cannot open the graphics DLL of " + printer;
    if (!session.EnableDevice(nullptr))
        return "cannot enable the device of " + printer;
    std::string error;
    bool bPlayed = zvplat::PlayDocument(session, parsed.commands, 1, &error);
    session.DisableDevice();
    return bPlayed ? std::string() : "play: " + error;
}

} // namespace zvroadtest
