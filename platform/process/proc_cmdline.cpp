// Splitting a command line into program arguments by the Windows rules:
// blanks and tabs separate items outside quotes; a quote toggles quoting;
// 2n backslashes before a quote give n backslashes, 2n+1 give n and a quote;
// other backslashes are literal.
#include "win/process.h"

namespace zvplat {

std::vector<std::string> SplitCommandLine(const std::string &line)
{
    std::vector<std::string> items;
    size_t i = 0, n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            i++;
        if (i >= n)
            break;
        std::string item;
        bool quoted = false;
        while (i < n) {
            char c = line[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    slashes++;
                    i++;
                }
                if (i < n && line[i] == '"') {
                    item.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        item += '"';
                        i++;
                    }
                } else {
                    item.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // A doubled quote inside quotes is a literal quote.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    item += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                i++;
                continue;
            }
            item += c;
            i++;
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace zvplat
