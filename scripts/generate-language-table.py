#!/usr/bin/env python3
"""Writes the C++ source of the three-letter language-name table.

Usage: generate-language-table.py ISO_639_2_JSON OUTPUT_CPP

The rows are the codes listed below; their English names come from the ISO 639-2 data of Debian's
iso-codes package, shortened by the naming rule in english_name(). The names we fix ourselves
(NAMED_ROWS) take precedence over the data, and cover the withdrawn codes the data no longer has.
"""

import json
import sys

CODES = """
aar abk ace ach ada ady afa afh afr ain aka akk alb ale alg alt amh ang anp apa ara arc arg arm arn
arp art arw asm ast ath aus ava ave awa aym aze bad bai bak bal bam ban baq bas bat bej bel bem ben
ber bho bih bik bin bis bla bnt bod bos bra bre btk bua bug bul bur byn cad cai car cat cau ceb cel
ces cha chb che chg chi chk chm chn cho chp chr chu chv chy cmc cop cor cos cpe cpf cpp cre crh crp
csb cus cym cze dak dan dar day del den deu dgr din div doi dra dsb dua dum dut dyu dzo efi egy eka
ell elx eng enm epo est eus ewe ewo fan fao fas fat fij fil fin fiu fon fra fre frm fro frr frs fry
ful fur gaa gay gba gem geo ger gez gil gla gle glg glv gmh goh gon gor got grb grc gre grn gsw guj
gwi hai hat hau haw heb her hil him hin hit hmn hmo hrv hsb hun hup hye iba ibo ice ido iii ijo iku
ile ilo ina inc ind ine inh ipk ira iro isl ita jav jbo jpn jpr jrb kaa kab kac kal kam kan kar kas
kat kau kaw kaz kbd kha khi khm kho kik kin kir kmb kok kom kon kor kos kpe krc krl kro kru kua kum
kur kut lad lah lam lao lat lav lez lim lin lit lol loz ltz lua lub lug lui lun luo lus mac mad mag
mah mai mak mal man mao map mar mas may mdf mdr men mga mic min mis mkd mkh mlg mlt mnc mni mno moh
mol mon mos mri msa mul mun mus mwl mwr mya myn myv nah nai nap nau nav nbl nde ndo nds nep new nia
nic niu nld nno nob nog non nor nqo nso nub nwc nya nym nyn nyo nzi oci oji ori orm osa oss ota oto
paa pag pal pam pan pap pau peo per phi phn pli pol pon por pra pro pus que raj rap rar roa roh rom
ron rum run rup rus sad sag sah sai sal sam san sas sat scc scn sco scr sel sem sga sgn shn sid sin
sio sit sla slk slo slv sma sme smi smj smn smo sms sna snd snk sog som son sot spa sqi srd srn srp
srr ssa ssw suk sun sus sux swa swe syc syr tah tai tam tat tel tem ter tet tgk tgl tha tib tig tir
tiv tkl tlh tli tmh tog ton tpi tsi tsn tso tuk tum tup tur tut tvl twi tyv udm uga uig ukr umb und
urd uzb vai ven vie vol vot wak wal war was wel wen wln wol xal xho yao yap yid yor ypk zap zbl zen
zha zho znd zul zun zxx zza
""".split()

NAMED_ROWS = {
    "afa": "Afro-Asiatic",
    "alg": "Algonquian languages",
    "apa": "Apache languages",
    "bnt": "Bantu",
    "chi": "Chinese",
    "crp": "Creoles and pidgins",
    "deu": "German",
    "ell": "Modern Greek",
    "eng": "English",
    "fra": "French",
    "fre": "French",
    "ger": "German",
    "grc": "Ancient Greek",
    "gre": "Modern Greek",
    "khm": "Central Khmer",
    "mis": "Uncoded languages",
    "mol": "Moldavian",
    "mul": "Multiple languages",
    "nob": "Norwegian Bokmal",
    "scc": "Serbian",
    "scr": "Croatian",
    "sgn": "Sign Languages",
    "sla": "Slavic",
    "tut": "Altaic",
    "und": "Undetermined",
    "vol": "Volap\u00fck",
    "zho": "Chinese",
    "zxx": "No linguistic content",
}


def english_name(full, keep_parenthesis=False):
    """One short English name from an ISO 639-2 reference name.

    The reference names list alternatives after ";", put qualifiers after a comma ("Greek, Modern
    (1453-)"), add periods and regions in parentheses, and name groups "X languages" or
    "X (Other)". We keep the first alternative, drop the parenthesis (unless two languages would
    then share a name), put the qualifier of a one-word name in front ("Modern Greek"), and name a
    group by its bare adjective ("Afro-Asiatic").
    """
    name = full.split(";")[0].strip()
    opening = name.rfind(" (")
    if name.endswith(")") and opening > 0:
        qualifier = name[opening + 2:-1]
        dated = any(c.isdigit() for c in qualifier)
        if qualifier == "Other" or dated or not keep_parenthesis:
            name = name[:opening]
    if name.count(",") == 1:
        base, qualifier = (part.strip() for part in name.split(","))
        if " " not in base:
            name = f"{qualifier} {base}"
    if name.endswith(" languages"):
        name = name[: -len(" languages")]
    return name


def derived_names(reference):
    """english_name() of every reference name, keeping the parenthesis where it tells two apart."""
    short = {}
    for full in set(reference.values()):
        short.setdefault(english_name(full), set()).add(full)
    names = {}
    for code, full in reference.items():
        clash = len(short[english_name(full)]) > 1
        names[code] = english_name(full, keep_parenthesis=clash)
    return names


def load_reference_names(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)["639-2"]
    names = {}
    for entry in entries:
        for key in ("alpha_3", "bibliographic"):
            if key in entry:
                names[entry[key]] = entry["name"]
    return names


def c_string(text):
    out = []
    for byte in text.encode("utf-8"):
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            # A following hex digit would otherwise extend the escape.
            out.append('\\%03o' % byte)
    return '"' + "".join(out) + '"'


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: generate-language-table.py ISO_639_2_JSON OUTPUT_CPP")
    reference = derived_names(load_reference_names(sys.argv[1]))
    if CODES != sorted(CODES) or len(set(CODES)) != len(CODES):
        sys.exit("generate-language-table: the code list is not strictly ascending")

    rows = []
    missing = []
    for code in CODES:
        if code in NAMED_ROWS:
            rows.append((code, NAMED_ROWS[code]))
        elif code in reference:
            rows.append((code, reference[code]))
        else:
            missing.append(code)
    if missing:
        sys.exit(f"generate-language-table: no name for {', '.join(missing)} in {sys.argv[1]}")

    lines = [
        "// Generated by scripts/generate-language-table.py from " + sys.argv[1] + ". Do not edit.",
        '#include "Utilities/DNLanguageTables.h"',
        "",
        "const DNLanguageRow kDNThreeLetterLanguages[] = {",
    ]
    lines += [f"    {{{c_string(code)}, {c_string(name)}}}," for code, name in rows]
    lines += [
        "};",
        "",
        f"const std::size_t kDNThreeLetterLanguageCount = {len(rows)};",
        "",
    ]
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
