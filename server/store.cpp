// Scoreboard: what both stores share.
#include "store.h"

#include <algorithm>

namespace scores {

bool SameSession(const std::string& a, size_t aEnd, const std::string& b, size_t bEnd)
{
    const size_t end = std::min({aEnd, bEnd, a.size(), b.size()});
    return a.compare(0, end, b, 0, end) == 0;
}

}  // namespace scores
