// Tables of weak pointers: the named objects a process holds, by name, that
// go when their last handle closes.
#pragma once

namespace zvplat {

// The live object the table holds under key, or none; an entry whose object
// has gone is dropped. The caller holds the table's lock.
template <typename Map>
auto LiveEntry(Map &table, const typename Map::key_type &key)
{
    auto it = table.find(key);
    if (it == table.end())
        return decltype(it->second.lock())();
    auto object = it->second.lock();
    if (!object)
        table.erase(it);
    return object;
}

} // namespace zvplat
