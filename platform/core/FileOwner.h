#pragma once
// A file written in another's place (a rewrite, a moved copy) takes over the owner and group of the one it stands
// for.

struct stat;

// As far as this process may: the superuser gives both, a member of the original's group gives the group, anyone
// else neither (the file stays the writer's, which is all a rewrite by the file's own user needs). Whether the
// group at least is the original's now.
bool TakeOwnerAndGroupOf(int descriptor, const struct stat& original);
// The original's mode, and its owner and group as TakeOwnerAndGroupOf gives them (the owner first: a change of
// owner clears the set-id bits that the mode gives back). False, with errno, when the mode could not be given.
bool TakeModeAndOwnerOf(int descriptor, const struct stat& original);
// The original's extended attributes (the comments and tags other programs keep there, who else may read it), as far
// as this process may give them and the file system keeps them. Given after the mode, which an access list sets
// itself.
void TakeExtendedAttributesOf(int descriptor, const char* original);
