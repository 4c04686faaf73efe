#pragma once
// The stored form of the password that guards the restricted options. The
// password itself is never stored: the text holds a salted PBKDF2-SHA256
// digest of the upper-cased password, with its iteration count and salt:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>"
// The empty text means that no password is set.

#include <string>

namespace velto {

// The stored form of a password (a fresh random salt each time); "" for "".
std::string MakePasswordDigest(const std::string& password);

// True when the entry matches the stored form, in any letter case. With no
// password set every entry matches. A stored text that is not a digest of
// this form never matches.
bool CheckPassword(const std::string& entry, const std::string& stored);

}  // namespace velto
