// SPDX-License-Identifier: Apache-2.0
// Maps target paths onto a local folder standing for the target, refusing escapes
// through "..", symbolic links or paths of another root.
#include "target_path.h"

#include <system_error>

namespace rtplan::tool {

namespace fs = std::filesystem;

bool SplitTargetPath(std::string_view targetPath, std::vector<std::string>& components,
                     std::string& problem) {
    components.clear();
    std::string current;
    auto finish = [&]() -> bool {
        if (current.empty() || current == ".") {
            current.clear();
            return true;
        }
        if (current == "..") {
            current.clear();
            if (components.empty()) {
                problem = "\"..\" leads out of the target folder";
                return false;
            }
            components.pop_back();
            return true;
        }
        components.push_back(current);
        current.clear();
        return true;
    };
    for (char c : targetPath) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            problem = "the path holds a control character";
            return false;
        }
        if (c == '/' || c == '\\') {
            if (!finish()) return false;
        } else {
            current.push_back(c);
        }
    }
    return finish();
}

bool TargetRoot::Open(const fs::path& folder, std::string& problem) {
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    if (ec) {
        problem = "target folder " + folder.string() + " does not exist";
        return false;
    }
    if (!fs::is_directory(canonical, ec)) {
        problem = "target folder " + folder.string() + " is not a folder";
        return false;
    }
    root_ = canonical;
    return true;
}

bool TargetRoot::Contains(const fs::path& canonicalPath) const {
    auto rootIt = root_.begin();
    auto pathIt = canonicalPath.begin();
    for (; rootIt != root_.end(); ++rootIt, ++pathIt) {
        // A trailing empty element (a root written with a final "/") matches anything.
        if (rootIt->empty()) continue;
        if (pathIt == canonicalPath.end() || *rootIt != *pathIt) return false;
    }
    return true;
}

MappedPath TargetRoot::Map(std::string_view targetPath) const {
    MappedPath result;
    std::vector<std::string> components;
    if (!SplitTargetPath(targetPath, components, result.problem)) return result;

    // Walk the components on disk. Every symbolic link met on the way must resolve to a
    // place inside the root; a link that cannot be resolved (dangling, or a loop) is
    // refused too, since writing through it could create a file anywhere.
    fs::path lexical = root_;
    bool existing = true;
    for (const std::string& component : components) {
        lexical /= component;
        if (!existing) continue;
        std::error_code ec;
        fs::file_status status = fs::symlink_status(lexical, ec);
        if (ec || !fs::exists(status)) {
            // Nothing below a missing component exists either.
            existing = false;
            continue;
        }
        if (!fs::is_symlink(status)) continue;
        fs::path resolved = fs::canonical(lexical, ec);
        if (ec) {
            result.problem = "symbolic link " + lexical.string() + " cannot be resolved";
            return result;
        }
        if (!Contains(resolved)) {
            result.problem =
                "symbolic link " + lexical.string() + " leads out of the target folder";
            return result;
        }
    }
    result.ok = true;
    result.isRoot = components.empty();
    result.hostPath = lexical;
    return result;
}

}  // namespace rtplan::tool
