#pragma once

#include <QString>

// The kinds of receiver of the sync plan's notices; the number is what setting 307 holds.
enum class NoticeKind : int {
    None = 0,
    DingTalk = 1, // a DingTalk group robot
    WeCom = 2, // a WeCom (企业微信) group robot
    Feishu = 3, // a Feishu (飞书) custom bot
    Json = 4, // any address that takes a JSON POST
};

// Where a notice goes: the receiver's kind, its address and its optional signing secret (DingTalk and Feishu
// only). The address holds the robot's access token, so it is as secret as the signing secret.
struct NoticeTarget
{
    NoticeKind kind = NoticeKind::None;
    QString address;
    QString secret;

    // The kind a stored setting names; anything else than the known numbers is no receiver.
    static NoticeKind kindOf(const QString& setting);
    static QString settingOf(NoticeKind kind);
    // Whether the kind signs its requests with a secret of its own.
    static bool takesSecret(NoticeKind kind) { return kind == NoticeKind::DingTalk || kind == NoticeKind::Feishu; }

    // Why the target cannot be sent to, in the user's words; empty when it can. The address's and the secret's
    // part of it apart, for a caller that points at the field.
    QString problem() const;
    QString addressProblem() const;
    QString secretProblem() const;
    // The address as typed, trimmed; the secret only for a kind that signs.
    NoticeTarget trimmed() const;
};
