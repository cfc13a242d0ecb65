#pragma once

#include "core/usermessage.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zarek {

// Which database Zarek works on: the embedded SQLite file (the default) or a shared PostgreSQL.
struct DatabaseConfig {
    enum class Engine { SQLite, PostgreSQL };

    Engine engine = Engine::SQLite;
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString databaseName;
    QString user;
    QString password;

    // Zarek.db in the per-user data folder.
    static DatabaseConfig defaultSqlite();
    // A SQLite file path, or postgresql://user:password@host:port/database.
    static std::optional<DatabaseConfig> fromText(const QString &text);

    // One line for the about box and logs; never shows the password.
    QString describe() const;
    // A database text as typed, fit for a message: a password in it, given as user:password@ or as
    // password=, is shown as ***, whether or not the rest of the text could be read.
    static QString redacted(const QString &text);
    bool operator==(const DatabaseConfig &) const = default;
};

// The name of the environment variable that selects another database.
inline constexpr char databaseEnvironmentVariable[] = "ZAREK_DATABASE";

// --database on the command line wins over the environment variable, which wins over the default.
// Returns nullopt when the given text names no usable database, and when the command line holds a
// password (see commandLinePasswordMessage).
std::optional<DatabaseConfig> resolveDatabaseConfig(const QString &commandLineValue, const QString &environmentValue);

// Whether a database address holds a password, as user:password@ or as password=.
bool holdsPassword(const QString &text);
// A password in --database is readable by every user of the machine (a command line is public):
// the refusal that says where the password goes instead, or none when the text holds no password.
std::optional<UserMessage> commandLinePasswordMessage(const QString &commandLineValue);

}
