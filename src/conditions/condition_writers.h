// The writers of a saved condition's rows: its main row (face, face parameter, event codes, sample), its
// header row in sysclece (name, scope, owner, time stamp, visibility, password, style) and the member
// rows of a combination, each through an updatable keyset recordset. They only add rows: an existing
// main row stays as it is, and an existing header only takes a new password. Caller's thread, through
// the query runner's shared connection; a failed open leaves QueryOk False, a failed write raises.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::conditions {

// Adds the main row of `id` unless it has one. 參數一 is kept for the faces "0", "D", "J", "7" and "8";
// event codes equal to the current group sample's code source are stored as "*".
void GSub_AddConditionMainRow(const std::string& id, const std::string& face, std::int16_t fixed_date,
                              const std::string& face_parameter, const std::string& event_codes,
                              const std::string& sample_table);

// Adds the header of (id, owner, scope) unless it exists, and stores `password` (already enciphered)
// when it is not empty. Returns the server's time as "yyyymmddhhnnss", or empty when the lookup fails.
// `visibility_mode` and `unused` have no effect.
std::string GFun_SaveConditionHeader(const std::string& id, const std::string& name, const std::string& scope,
                                     const std::string& owner, const std::string& visibility_mode,
                                     const std::string& password, std::int16_t unused, std::int16_t bold,
                                     std::int32_t colour, std::int16_t styled);

// Adds one combination row per entry of `chosen` (內容流水號 1, 2 …) with the member id and face at the
// same position and the rule `rule`. True when at least one row was written; error 9 (before anything
// is written) when a member list is shorter than `chosen`.
std::int16_t GFun_AddConditionContentRows(const std::string& id, const std::vector<std::string>& chosen,
                                          const std::vector<std::string>& member_ids,
                                          const std::vector<std::string>& member_faces, const std::string& rule);

// "yyyymmddhhnnss" of a server time written "yyyy/mm/dd hh:nn:ss".
std::string ConditionStamp(const std::string& server_time);

}  // namespace qv::conditions
