// Assets: the catalogue of named files, a list with the newest entry at its head.
#include "catalogue.h"

#include <forward_list>

namespace {

struct Entry
{
    std::string name;
    AssetBytes file;
};

std::forward_list<Entry>& Entries()
{
    static std::forward_list<Entry> entries;
    return entries;
}

const Entry* Lookup(const std::string& name)
{
    for (const Entry& e : Entries()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

}  // namespace

int RegisterAsset(const std::string& name, const unsigned char* bytes, int32_t size)
{
    if (Lookup(name)) return 0;
    Entries().push_front(Entry{name, AssetBytes{bytes, size}});
    return 1;
}

AssetBytes FindAsset(const std::string& name)
{
    const Entry* e = Lookup(name);
    return e ? e->file : AssetBytes{};
}
