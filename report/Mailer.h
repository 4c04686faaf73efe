#pragma once
// Mail through the desktop's mail program: xdg-email opens a new message
// with the subject, the text, the recipient and the attachment filled in.
// It is started with an argument list, never through a shell, so nothing the
// customer typed can become a command. xdg-email ends as soon as the mail
// program has the message, so a result of 0 means handed over, not sent.

#include <string>
#include <vector>

namespace velto::report {

struct MailMessage {
  std::string subject;
  std::string body;
  std::vector<std::string> recipients;
  std::vector<std::string> attachments;
};

class Mailer {
public:
  virtual ~Mailer() = default;
  // Whether a mail program can be reached at all.
  virtual bool Available() = 0;
  // 0 when the mail program took the message; otherwise the error code.
  virtual int Send(const MailMessage& message) = 0;
};

class XdgEmailMailer : public Mailer {
public:
  bool Available() override;
  int Send(const MailMessage& message) override;
  // The arguments xdg-email gets for a message.
  static std::vector<std::string> Arguments(const MailMessage& message);
};

}  // namespace velto::report
