/*
 * Copies libxml2's HTML entities into a table on the first lookup, then answers from it in two
 * forms: an entity structure for a parser, or a bare code point. The structures belong to the
 * table, which lasts until the program ends, so callers must not free them.
 */
#include "subscriptions/core/HtmlEntities.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include <libxml/HTMLparser.h>

#include "support/core/CodePage.h"

namespace tamsik {
namespace {

// The base's `name` and `content` point into these strings, so an Entity has to stay at one
// address; the table holds it by pointer for that.
struct Entity : xmlEntity {
    std::string nameText;
    std::string contentText;
    char32_t codePoint = 0;
};

// Keyed by views of each entity's own name, which lives as long as the table.
using EntityTable = std::unordered_map<std::string_view, std::unique_ptr<Entity>>;

EntityTable BuildTable() {
    EntityTable entities;
    // libxml2's table has no iterator: look each name up by the code points it can name.
    for (unsigned int codePoint = 32; codePoint < 10000; ++codePoint) {
        const htmlEntityDesc* description = htmlEntityValueLookup(codePoint);
        if (description == nullptr || entities.count(description->name) != 0) {
            continue;
        }
        auto entity = std::make_unique<Entity>();
        // Clears just the libxml2 part: zeroing the whole object would wreck the strings already
        // constructed.
        std::memset(static_cast<xmlEntity*>(entity.get()), 0, sizeof(xmlEntity));
        entity->nameText = description->name;
        AppendUtf8(entity->contentText, description->value);
        entity->codePoint = description->value;
        entity->type = XML_ENTITY_DECL;
        entity->etype = XML_INTERNAL_PREDEFINED_ENTITY;
        entity->name = reinterpret_cast<const xmlChar*>(entity->nameText.c_str());
        entity->content = reinterpret_cast<xmlChar*>(entity->contentText.data());
        entity->length = static_cast<int>(entity->contentText.size());
        const std::string_view key = entity->nameText;
        entities.emplace(key, std::move(entity));
    }
    return entities;
}

Entity* FindEntity(std::string_view name) {
    // C++ runs this initialisation once, even when several threads make the first lookup together.
    static const EntityTable table = BuildTable();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second.get();
}

} // namespace

xmlEntity* HtmlEntities::Find(std::string_view name) {
    return FindEntity(name);
}

char32_t HtmlEntities::CodePoint(std::string_view name) {
    const Entity* entity = FindEntity(name);
    // 0 is free to mean no match, since the table starts at code point 32.
    return entity == nullptr ? 0 : entity->codePoint;
}

} // namespace tamsik
