// The seam between the library and its transfer module, libqvlink_http.so: the module carries libcurl
// and the thirty-odd libraries under it, so that they are loaded only when a web address is first used
// and a program that never uses one starts without them. The module exports one C function,
// kHttpTransferEntry, that hands out the table below. Any thread.
#pragma once

#include <cstddef>

#include "platform/net/http_client.h"

namespace qv::net {

struct HttpTransfer {
    HttpResponse (*send)(const HttpRequest& request);
    HttpResponse (*download)(const HttpRequest& request, std::size_t chunk_size, const ChunkReceiver& on_chunk,
                             const ProgressReceiver& on_progress);
};

// The module's file name (platform/system/module_loader.h finds it).
inline constexpr const char* kHttpTransferModule = "libqvlink_http.so";
// Its entry: const HttpTransfer* qvlink_http_transfer().
inline constexpr const char* kHttpTransferEntry = "qvlink_http_transfer";

}  // namespace qv::net
