#pragma once

#include <cstddef>
#include <string_view>

#include "platform/FileSystem.h"

namespace qelm {

/// The folder tree as the scan builds it. Each node refers to an entry of `NodeIndexStore`,
/// which holds the record number of the node's folder.
class FolderTreeSink {
  public:
    virtual ~FolderTreeSink() = default;

    virtual void RemoveAllNodes() = 0;

    /// Adds the drive's node at the top level; it is the node of record 0.
    virtual void AddRootNode(std::string_view text, std::size_t storeEntry) = 0;

    /// Adds a node as the last child of the node of folder record `parentRecord`.
    virtual void AddChildNode(std::size_t parentRecord, std::string_view text,
                              std::size_t storeEntry) = 0;

    /// The folder of record `record` could not be read whole, for the reason `outcome` gives.
    virtual void MarkUnreadable(std::size_t record, const ListingOutcome& outcome) = 0;

    /// The folder of record `record` was left out by the scan's patterns: recorded, not listed.
    virtual void MarkExcluded(std::size_t record) = 0;
};

/// A tree that keeps nothing, for scans that no window shows.
class DiscardedTree : public FolderTreeSink {
  public:
    void RemoveAllNodes() override {}
    void AddRootNode(std::string_view, std::size_t) override {}
    void AddChildNode(std::size_t, std::string_view, std::size_t) override {}
    void MarkUnreadable(std::size_t, const ListingOutcome&) override {}
    void MarkExcluded(std::size_t) override {}
};

}  // namespace qelm
