#pragma once
#include <QString>

namespace Mnemosyne {

// Removes the folder at `path` with everything in it, at any depth. Read-only
// files and folders are made writable first (Windows refuses to delete a
// read-only file; a folder without write permission keeps its children).
// Links (symbolic links, junctions) are removed as links: what they point to is
// never entered or changed. Goes on past failures and answers whether the
// folder is gone. An item that vanishes meanwhile (another process emptying the
// same folder) counts as removed, and so does a `path` that is not there; an
// item that is no folder answers false. A `path` that is itself a link: the
// link alone is removed.
bool RemoveFolderAndContents(const QString &path);

// Removes a link (symbolic link or junction) without touching its target;
// answers whether nothing is left at `path`.
bool RemoveLink(const QString &path);

// True for a symbolic link, a Windows junction or shortcut.
bool IsLink(const QString &path);

} // namespace Mnemosyne
