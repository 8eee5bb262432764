// One contact between the book and a server's card.
//
// Downloading maps the card to an entry as the vCard import does. A card
// the book cannot hold exactly (text outside Windows-1252, a field over the
// limit) is shown as far as possible: such characters become "?" and long
// fields are cut; the sync then marks it, and never writes those fields back.
//
// Uploading an edited entry starts from the server's last copy of the card,
// read by the one vCard reader (vcard.h) and mapped by the one mapping
// (vcardbook.h), which says which property fed each field; only the
// properties of the fields the user changed are rewritten (the fields that
// differ from what that copy maps to). The labelled lines the mapping adds
// to Comments stay their properties' own and never go into the NOTE. Every
// other line of the card (PHOTO, further TELs, X- properties, groups,
// parameters) is kept byte for byte.
#pragma once

#include "entry.h"

#include <string>
#include <string_view>

namespace carddav {

// The card as an entry; `exact` (may be null) is false when something had
// to be changed for the book to hold it.
Entry EntryFromCardText(std::string_view card, const CustomCaptions& captions, bool* exact = nullptr);

// The card's UID, "" when it has none.
std::string CardUid(std::string_view card);

// `server` with the fields where `edited` differs from what `server` maps
// to rewritten from `edited`.
std::string PatchCard(std::string_view server, const Entry& edited, const CustomCaptions& captions);

// A new card for an entry (vCard 4.0, with the UID).
std::string NewCard(const Entry& entry, std::string_view uid, const CustomCaptions& captions);

// A random UUID (version 4), for new cards.
std::string NewUid();

// The fingerprint of an entry's eighteen fields (FNV-1a, 64 bits).
std::uint64_t Fingerprint(const Entry& entry);

}  // namespace carddav
