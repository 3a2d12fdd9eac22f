// A kind "1" command whose sub-queries nest a given number of levels deep, for the tests and the benchmark
// of how deep and how long a command may be. Header only; pure.
#pragma once

#include <cstddef>
#include <string>

namespace qv::testing {

// A kind "1" command with `levels` subqueries, each inside the one before, that selects 2330.
inline std::string NestedCommand(long levels) {
    std::string command = "select top 1 股票代號 from 日收盤表排行 where 股票代號 in ";
    for (long i = 0; i < levels; ++i) command += "(select 股票代號 from 日收盤表排行 where 股票代號 in ";
    command += "('2330')";
    command.append(static_cast<std::size_t>(levels), ')');
    return command;
}

}  // namespace qv::testing
