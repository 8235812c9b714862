// The merge over whole lists of changes, kept as the slow reference.
#pragma once

#include <vector>

#include "team/team_merge.h"

namespace quillmar::team::reference {

MergeResult mergeOps(std::vector<Op> ops, bool withCompacted);

}  // namespace quillmar::team::reference
