// Print options by name for the print command (-O NAME=VALUE): each name
// maps onto a data id of the printer interface DLL's data interface, or onto
// a field of the device mode where the interface has no id for it. The
// options are set on the job's device mode through that DLL, loaded by its
// module key for the job's printer, as an application sets them.
#pragma once

#include <string>
#include <vector>

#include "devmode.h"

struct ZVPrintOption
{
    std::string name; // as given; aliases are taken as the option they stand for
    std::string value;
};

// Takes one "NAME=VALUE" into the list. false with *pError for an argument
// without "=" or an option name the print command does not know.
bool ZVParsePrintOption(const std::string &arg, std::vector<ZVPrintOption> *pOptions,
                        std::string *pError);

// Sets the options on *pdm through the data interface of the installed
// printer's interface DLL, option by option in the table's order (of one
// name given twice the later value counts). false with *pError naming the
// option and the values the model takes when a value is refused; *pdm is
// then as it was.
bool ZVApplyPrintOptions(const std::string &printer, const std::vector<ZVPrintOption> &options,
                         DRIVERDEVMODE *pdm, std::string *pError);

// Every option, one line each, with the values the printer's model takes as
// its data interface answers them (ZVDD_GetRange), the job's device mode
// *pdm in the caller's block.
bool ZVListPrintOptions(const std::string &printer, const DRIVERDEVMODE &dm, std::string *pText,
                        std::string *pError);
