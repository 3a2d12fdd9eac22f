// The HTTP client's calls, passed to the transfer module loaded on first use (see http_transfer.h).
// Any thread: the module is loaded once per process.
#include "platform/net/http_client.h"

#include "platform/net/http_transfer.h"
#include "platform/system/module_loader.h"
#include "platform/vb/ascii.h"

namespace qv::net {
namespace {

// libcurl's "failed to initialise": what a missing transfer module answers.
constexpr int kTransferUnavailable = 2;

const HttpTransfer& Transfer() {
    static const auto loaded = platform::LoadModuleTable<HttpTransfer>(kHttpTransferModule, kHttpTransferEntry);
    if (loaded.table == nullptr)
        throw HttpError(kTransferUnavailable, "the HTTP transfer module cannot be loaded: " + loaded.failure);
    return *loaded.table;
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (vb::ascii::EqualsNoCase(key, name)) return value;
    return std::nullopt;
}

HttpResponse Send(const HttpRequest& request) {
    return Transfer().send(request);
}

HttpResponse Download(const HttpRequest& request, std::size_t chunk_size, const ChunkReceiver& on_chunk,
                      const ProgressReceiver& on_progress) {
    return Transfer().download(request, chunk_size, on_chunk, on_progress);
}

}  // namespace qv::net
