// The addresses the send-mail and web buttons hand to the desktop.
//
// A field's text only ever becomes the address part of one URL: it cannot add
// headers or attachments to a mail, name a local file or program, or become
// an option of the program that opens it.
#pragma once

#include <QString>
#include <optional>

// "mailto:" + the address, every character that could start a query, a
// fragment or another header percent-encoded.
QString mailtoAddress(const QString& email);

// The web address as the user typed it, with "http://" in front when it has
// no scheme. nullopt when it names something other than a web page
// (file:, a program, another scheme) or is not a valid address.
std::optional<QString> webAddress(const QString& text);
