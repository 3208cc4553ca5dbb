/*
 * Holds a fixed table of well-known services and offers it in two forms. all() gives a view of the
 * raw rows, while items() gives them converted to the Qt types of the routing catalog. The
 * conversion runs once, on the first call of items(), and its list is shared by all later callers.
 * Both forms keep the order of the table, so moving a row changes the order callers see.
 */
#include "connection/catalog/built_in_catalog_entry.h"

namespace tavin {

namespace {

// Each row gives the bundle id, the shown name, the category and the icon address, by position.
// The fields are plain strings, so swapped columns or a misspelt category still compile. Ids are
// passed on exactly as written and cannot be derived from the name: X has "com.atebits.Tweetie2"
// and Pinterest just "pinterest".
constexpr BuiltInCatalogEntry kEntries[] = {
    {"ph.telegra.Telegraph", "Telegram", "messaging", ""},
    {"com.google.ios.youtube", "YouTube", "video", ""},
    {"com.hammerandchisel.discord", "Discord", "messaging", ""},
    {"com.valvesoftware.Steam", "Steam", "games", ""},
    {"com.roblox.robloxmobile", "Roblox", "games", ""},
    {"net.whatsapp.WhatsApp", "WhatsApp", "messaging", ""},
    {"com.burbn.instagram", "Instagram", "social", ""},
    {"com.facebook.Facebook", "Facebook", "social", ""},
    {"com.facebook.Messenger", "Messenger", "messaging", ""},
    {"com.zhiliaoapp.musically", "TikTok", "video", ""},
    {"com.atebits.Tweetie2", "X", "social", ""},
    {"tv.twitch", "Twitch", "video", ""},
    {"com.netflix.Netflix", "Netflix", "video", ""},
    {"com.spotify.client", "Spotify", "music", ""},
    {"us.zoom.videomeetings", "Zoom", "productivity", ""},
    {"com.microsoft.skype.teams", "Microsoft Teams", "productivity", ""},
    {"com.google.Tachyon", "Google Meet", "productivity", ""},
    {"com.toyopagroup.picaboo", "Snapchat", "social", ""},
    {"com.reddit.Reddit", "Reddit", "social", ""},
    {"pinterest", "Pinterest", "social", ""},
    {"com.linkedin.LinkedIn", "LinkedIn", "social", ""},
    {"com.viber", "Viber", "messaging", ""},
    {"org.whispersystems.signal", "Signal", "messaging", ""},
    {"com.tencent.xin", "WeChat", "messaging", ""},
    {"com.openai.chat", "ChatGPT", "productivity", ""},
    {"com.disney.disneyplus", "Disney+", "video", ""},
    {"com.amazon.aiv.AIVApp", "Prime Video", "video", ""},
    {"com.google.ios.youtubemusic", "YouTube Music", "music", ""},
    {"com.google.Dynamite", "Google Chat", "productivity", ""},
    {"com.supercell.laser", "Brawl Stars", "games", ""},
    {"com.supercell.magic", "Clash of Clans", "games", ""},
    {"com.supercell.scroll", "Clash Royale", "games", ""},
    {"com.tencent.ig", "PUBG Mobile", "games", ""},
    {"com.activision.callofduty.shooter", "Call of Duty Mobile", "games", ""},
    {"com.miHoYo.GenshinImpact", "Genshin Impact", "games", ""},
    {"com.HoYoverse.hkrpgoversea", "Honkai: Star Rail", "games", ""},
    {"com.mojang.minecraftpe", "Minecraft", "games", ""},
    {"com.innersloth.amongus", "Among Us", "games", ""},
    {"com.nianticlabs.pokemongo", "Pokemon GO", "games", ""},
    {"com.riotgames.league.wildrift", "League of Legends: Wild Rift", "games", ""},
    {"com.dts.freefireth", "Free Fire", "games", ""},
    {"com.dreamgames.royalmatch", "Royal Match", "games", ""},
    {"com.scopely.monopolygo", "MONOPOLY GO!", "games", ""},
    {"com.midasplayer.apps.candycrushsaga", "Candy Crush Saga", "games", ""},
};

} // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it and have nothing to free.
std::span<const BuiltInCatalogEntry> BuiltInCatalogEntry::all() { return kEntries; }

const QList<ServiceRoutingCatalogItem> &BuiltInCatalogEntry::items()
{
    // Initialising a local static is thread-safe in C++, so simultaneous first calls still build
    // one list. Callers get a const reference to it, which stays valid between calls.
    static const QList<ServiceRoutingCatalogItem> items = [] {
        QList<ServiceRoutingCatalogItem> list;
        for (const auto &entry : kEntries) {
            // The table holds narrow strings that are decoded as UTF-8, so any non-ASCII name
            // added to it must be stored in that encoding.
            const QString icon = QString::fromUtf8(entry.iconUrl);
            // An empty address becomes nullopt, so users of an item test whether an icon is
            // present and need not check for an empty string. The "tv.twitch" row, for instance,
            // becomes an item with that id, the name "Twitch" and the category "video".
            list.append({QString::fromUtf8(entry.bundleId), QString::fromUtf8(entry.name),
                         QString::fromUtf8(entry.category), icon.isEmpty() ? std::nullopt : std::optional(icon)});
        }
        return list;
    }();
    return items;
}

} // namespace tavin
