// SPDX-License-Identifier: Apache-2.0
// The files of the web page, bundled at build time and compiled into the tool.
#ifndef RTPLAN_TOOLS_RTPLAN_SERVE_WEB_ASSETS_H
#define RTPLAN_TOOLS_RTPLAN_SERVE_WEB_ASSETS_H

#include <string_view>
#include <vector>

namespace rtplan::tool {

struct WebAsset {
    std::string_view path;  // "/index.html", "/app.js", ...
    std::string_view contentType;
    std::string_view body;
};

// Every file of the page; the generated web_assets_data.cpp defines it.
const std::vector<WebAsset>& WebAssets();

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SERVE_WEB_ASSETS_H
