/*
 * Defines the content item base's constructor and destructor, both defaulted.
 */
#include "ui/shell/FolderTreeItem.h"

FolderTreeItem::FolderTreeItem() = default;
FolderTreeItem::~FolderTreeItem() = default;
