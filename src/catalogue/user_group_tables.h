// Makes sure the stock-group tables of one group-folder entry exist: the folder and member tables in
// database D06 (copied from the system groups the first time) and the two same-named views in the main
// database. Runs on the caller's thread through the query runner's shared connection.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "catalogue/well_known_views.h"

namespace qv::catalogue {

// `entry` is a group-folder entry of SampleViews: a bracketed name such as "[PC01_sysgroupmain]", with any
// "]" inside doubled. Nothing is returned; failures are logged by the query runner. Other clients may
// make the same tables and views at the same moment: a create lost to one of them counts as made.
void Sub_EnsureUserGroupTables(const std::string& entry);

// The two group-folder entries that end the sample views: the administrator's folder table (reached in a
// remote mode) and this computer's copy, each bracketed with any "]" inside doubled.
std::array<std::string, 2> GroupFolderEntries(const WellKnownViews& views = Views());

// The bare names of the folder and member tables (and views) of both group-folder entries of `views`.
std::vector<std::string> UserGroupObjectNames(const WellKnownViews& views);

// The name inside the brackets of a bracketed name ("[a]]b]" gives "a]b"); other texts unchanged.
std::string UnbracketName(const std::string& bracketed);

}  // namespace qv::catalogue
