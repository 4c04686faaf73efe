/*
 * Turns a password into a salted digest text and checks entries against such a text. Both
 * directions go through Derive, which upper-cases the password, so letter case does not matter to
 * callers. Checking repeats the derivation with the salt and count read from the stored text.
 */
#include "PasswordDigest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace velto {
namespace {

// The count is written into each text, so a change here affects new digests while older ones still
// verify with their own.
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
// CheckPassword requires exactly this length, so changing it makes the texts already stored fail.
constexpr int kDigestBytes = 32;
constexpr const char* kScheme = "pbkdf2-sha256";

QByteArray Derive(const std::string& password, const QByteArray& salt, int iterations) {
  const QByteArray upper = QString::fromStdString(password).toUpper().toUtf8();
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, upper, salt, iterations,
                                            kDigestBytes);
}

// Compares without an early exit, so the time taken does not tell how much matched.
bool EqualInConstantTime(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

std::string MakePasswordDigest(const std::string& password) {
  if (password.empty()) return {};
  QByteArray salt(kSaltBytes, '\0');
  // The salt is filled in 32-bit words, 16 / 4 = 4 of them, so kSaltBytes must stay a multiple of
  // 4.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                        kSaltBytes / sizeof(quint32));
  const QByteArray digest = Derive(password, salt, kIterations);
  return QStringLiteral("%1$%2$%3$%4")
      .arg(QLatin1String(kScheme))
      .arg(kIterations)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()))
      .toStdString();
}

bool CheckPassword(const std::string& entry, const std::string& stored) {
  if (stored.empty()) return true;
  const QStringList parts = QString::fromStdString(stored).split(QLatin1Char('$'));
  // Neither base64 nor the scheme name contains "$", so a well-formed text splits into exactly
  // four parts.
  if (parts.size() != 4 || parts[0] != QLatin1String(kScheme)) return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  // A damaged count must not make the check run for ever or not at all.
  if (!ok || iterations < 1 || iterations > 10'000'000) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
  const QByteArray digest = QByteArray::fromBase64(parts[3].toLatin1());
  if (salt.isEmpty() || digest.size() != kDigestBytes) return false;
  return EqualInConstantTime(Derive(entry, salt, iterations), digest);
}

}  // namespace velto
