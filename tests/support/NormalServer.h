#pragma once
// The fake game server scripted as an ordinary game server answers the bot's start.

#include <string>

#include "tests/fixtures/FakeGameServer.h"

namespace quorvane::test {

// The answer of a real server to a variable query, value with its trailing ^7.
inline quorvane::testing::Response VariableReply(const std::string& name,
                                                 const std::string& value) {
    return quorvane::testing::FakeGameServer::Reply("\"" + name + "\" is:\"" + value +
                                                    "^7\" default:\"^7\"\n");
}

// A server with PunkBuster, private slots, a name and a rotation; other commands get the bare
// header, as say and tell do on a real server.
inline void ScriptNormalServer(quorvane::testing::FakeGameServer& server) {
    using quorvane::testing::FakeGameServer;
    server.SetDefaultResponse(FakeGameServer::Reply(""));
    server.OnCommand("sv_punkbuster", VariableReply("sv_punkbuster", "1"));
    server.OnCommand("g_gametype", VariableReply("g_gametype", "tdm"));
    server.OnCommand("sv_privateclients", VariableReply("sv_privateclients", "2"));
    server.OnCommand("sv_hostname", VariableReply("sv_hostname", "Test Server"));
    server.OnCommand("sv_maprotation",
                     VariableReply("sv_maprotation", "gametype sd map mp_carentan map mp_harbor"));
    server.OnCommand("mapname", VariableReply("mapname", "mp_harbor"));
}

}  // namespace quorvane::test
