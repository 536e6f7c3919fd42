// SPDX-License-Identifier: Apache-2.0
// Install actions: one line of the action script each (send, rename, delete,
// host delete, make and remove directory, comment).
#ifndef RTPLAN_TARGET_INSTALL_ACTION_H
#define RTPLAN_TARGET_INSTALL_ACTION_H

#include <string>
#include <utility>

namespace rtplan::target {

// Abstract base of every action. `path` is a target path written with "/"
// separators, except for LDelFile (a host path) and CommentString (the
// comment text). Actions are owned by the ActionList that queues them.
class InstallAction {
public:
    explicit InstallAction(std::string actionPath) : path(std::move(actionPath)) {}
    virtual ~InstallAction() = default;

    InstallAction(const InstallAction&) = delete;
    InstallAction& operator=(const InstallAction&) = delete;

    // The script line of this action, without a line end.
    virtual std::string Render() const = 0;

    // Everything of `path` up to and including its last "/"; "/" when `path`
    // holds no "/". A backslash is an ordinary character. Shared by all kinds.
    virtual std::string TargetDirectory() const;

    std::string path;
};

// Copies the host file `source` to the target file `path`.
class SendFile final : public InstallAction {
public:
    SendFile(std::string sourcePath, std::string targetPath)
        : InstallAction(std::move(targetPath)), source(std::move(sourcePath)) {}
    std::string Render() const override;

    std::string source;
};

// Renames the target file `from` to `path`.
class RenameFile final : public InstallAction {
public:
    RenameFile(std::string fromPath, std::string toPath)
        : InstallAction(std::move(toPath)), from(std::move(fromPath)) {}
    std::string Render() const override;

    std::string from;
};

// Deletes the target file `path`.
class DelFile final : public InstallAction {
public:
    explicit DelFile(std::string targetPath) : InstallAction(std::move(targetPath)) {}
    std::string Render() const override;
};

// Deletes the host file `path` (the library's temporary files).
class LDelFile final : public InstallAction {
public:
    explicit LDelFile(std::string hostPath) : InstallAction(std::move(hostPath)) {}
    std::string Render() const override;
};

// Creates the target directory `path`.
class MakeDir final : public InstallAction {
public:
    explicit MakeDir(std::string directory) : InstallAction(std::move(directory)) {}
    std::string Render() const override;
};

// Removes the target directory `path`.
class RemDir final : public InstallAction {
public:
    explicit RemDir(std::string directory) : InstallAction(std::move(directory)) {}
    std::string Render() const override;
};

// A comment line; the text is held in `path` and rendered directly after "#".
class CommentString final : public InstallAction {
public:
    explicit CommentString(std::string text) : InstallAction(std::move(text)) {}
    std::string Render() const override;
};

}  // namespace rtplan::target

#endif  // RTPLAN_TARGET_INSTALL_ACTION_H
