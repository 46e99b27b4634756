/*
 * Encodes the codes held in a pugixml document's attributes, working in place on a copy. The name
 * of a section decides which attributes of its items are rewritten and which of three encoders
 * each one gets; lf_rewrite then treats the attribute as one value or as a comma list. The text
 * variant puts a parse before this and a save after it.
 */
#include "catalogue/dbase_scrambler.h"

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "catalogue/detail/text_pieces.h"
#include "catalogue/regcode_encoding.h"
#include "catalogue/regcode_scrambling.h"

namespace catalogue {

namespace {

using Encoder = std::function<std::string(std::string_view)>;

// An empty value comes back empty without reaching the encoder, and "=ABC" gives "ABC" without its
// characters being checked.
std::string lf_encodeValue(std::string_view plain, const Encoder& encode) {
    if (!plain.empty() && plain.front() == '=') return std::string(plain.substr(1));
    if (plain.empty()) return {};
    return encode(plain);
}

// The '=' rule holds per piece, so in "=AB,CD" the AB is kept as written and only CD is encoded.
std::string lf_encodeList(std::string_view plainList, const Encoder& encode) {
    std::string out;
    for (const std::string& piece : detail::nonEmptyPieces(plainList)) {
        if (!out.empty()) out += ',';
        out += lf_encodeValue(piece, encode);
    }
    return out;
}

void lf_rewrite(pugi::xml_node item, const char* attribute, const Encoder& encode, bool isList) {
    pugi::xml_attribute attr = item.attribute(attribute);
    // An absent attribute stays absent; no empty one is added.
    if (!attr) return;
    const std::string plain = attr.value();
    attr.set_value((isList ? lf_encodeList(plain, encode) : lf_encodeValue(detail::trimmed(plain), encode)).c_str());
}

// Checks character by character before encoding, letting '+' through as well, so that the
// exception can quote the whole registration.
std::string lf_encodeRegistration(std::string_view plain) {
    for (char c : plain)
        if (c != '+' && !gf_isScramblableText(std::string_view(&c, 1)))
            throw std::invalid_argument("registration \"" + std::string(plain) + "\" cannot be scrambled");
    return gf_encryptRegcode(plain);
}

}  // namespace

void gf_scrambleDbaseSource(const pugi::xml_document& plain, pugi::xml_document& stored, std::mt19937& engine) {
    // The deep copy keeps plain untouched. An exception from an encoder leaves stored partly
    // rewritten, so it must not be used then.
    stored.reset(plain);
    const Encoder type = [](std::string_view t) { return gf_encodeTypeCode(t); };
    // The engine is taken by reference, so its state moves on from value to value; changing the
    // order of the rewrites below can change the result for a given seed.
    const Encoder airline = [&engine](std::string_view a) { return gf_encodeAirline(a, engine); };
    const Encoder registration = lf_encodeRegistration;

    for (pugi::xml_node section : stored.children()) {
        const std::string_view name = section.name();
        for (pugi::xml_node item : section.children()) {
            if (name == "ICAO_airlines" || name == "cargo_operators") {
                lf_rewrite(item, "codes", airline, true);
            } else if (name == "wingspans") {
                lf_rewrite(item, "type", type, false);
            } else if (name == "dbase") {
                lf_rewrite(item, "reg", registration, false);
                lf_rewrite(item, "airl", airline, false);
                lf_rewrite(item, "opr", airline, false);
                lf_rewrite(item, "type", type, false);
            } else if (name != "publishers") {
                // Every section not named above lands here, while publishers is left as copied.
                lf_rewrite(item, "types", type, true);
            }
        }
    }
}

std::string gf_scrambleDbaseSourceText(std::string_view plainXml, std::mt19937& engine) {
    pugi::xml_document plain;
    // The default parse options drop comments, so these do not reach the stored text.
    const pugi::xml_parse_result loaded = plain.load_buffer(plainXml.data(), plainXml.size());
    if (!loaded) throw std::invalid_argument(std::string("dbase source not read: ") + loaded.description());
    pugi::xml_document stored;
    gf_scrambleDbaseSource(plain, stored, engine);
    std::ostringstream out;
    stored.save(out);
    return out.str();
}

}  // namespace catalogue
