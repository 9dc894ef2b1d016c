#!/usr/bin/env python3
"""Generates the profile catalogue of the bundle from its source table.

usage: generate-profile-catalogue.py TABLE.txt [TABLE.txt ...] OUTPUT_FOLDER

Writes OUTPUT_FOLDER/Video and OUTPUT_FOLDER/DVD: one property list per profile and the major and
secondary category files of each type. The tables are read as one: a section may continue in a
later table under the same header. Files are rewritten only when their bytes change, and property
lists that no row produces any more are removed from those two folders. Any mistake in the tables
(a duplicate GlobalID, a category naming nothing, a current value that is not offered, a DVD title
missing a language) stops the build with the file and line.
"""

import os
import plistlib
import re
import sys

LANGUAGES = ["en", "zh-hant", "zh-hans", "ja", "es", "de", "it", "pt-pt", "ko", "fr"]
TYPE_FOLDERS = {"video": "Video", "dvd": "DVD"}
FLAG_KEYS = {
    "Recommend": "Recommend",
    "TwoPass": "TwoPassEncode",
    "VBR": "UseVBR",
    "CustomFormat": "CustomFormat",
    "ToiTunes": "ToiTunes",
    "KeepChapters": "KeepChapters",
}
# Profile key, list key of its option, source column.
LIST_OPTIONS = [
    ("VideoFrameRate", "FrameRates", "FrameRate"),
    ("VideoCodec", "VideoCodecs", "VideoCodec"),
    ("VideoResolution", "Resolutions", "Resolution"),
    ("VideoAspect", "AspectRatios", "Aspect"),
    ("AudioQuality", "AudioBitrates", "AudioQuality"),
    ("AudioSampleRate", "SampleRates", "SampleRate"),
    ("AudioCodec", "AudioCodecs", "AudioCodec"),
    ("AudioChannel", "AllowChannels", "Channels"),
    ("SubtitleBurnOption", "SubtitleBurnOptionsValue", "Subtitle"),
]
BITRATE = re.compile(
    r"^(?P<fixed>=)?(?P<current>\d+) in (?P<min>\d+)\.\.(?P<max>\d+) phases (?P<p0>\d+)/(?P<p1>\d+)/(?P<p2>\d+)"
    r"(?: (?P<model>VBR|CBR)(?P<editable> editable)?)?$")


class TableError(Exception):
    pass


def read_sections(paths):
    sections = {}
    for path in paths:
        current = None
        with open(path, encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                where = f"{os.path.basename(path)}:{number}"
                text = line.rstrip("\n")
                if not text.strip() or text.lstrip().startswith("#"):
                    continue
                if text.startswith("[") and text.endswith("]"):
                    current = text[1:-1]
                    section = sections.setdefault(current, {"header": None, "rows": []})
                    continued = section["header"] is not None
                    continue
                if current is None:
                    raise TableError(f"{where}: a row before any [section]")
                cells = [cell.strip() for cell in text.split("|")]
                section = sections[current]
                if section["header"] is None or continued:
                    if continued and cells != section["header"]:
                        raise TableError(f"{where}: [{current}] continues with other columns")
                    section["header"] = cells
                    continued = False
                    continue
                if len(cells) != len(section["header"]):
                    raise TableError(
                        f"{where}: {len(cells)} cells where [{current}] has {len(section['header'])} columns")
                section["rows"].append((where, dict(zip(section["header"], cells))))
    for name in ("categories", "profiles", "translations"):
        if name not in sections:
            raise TableError(f"the section [{name}] is missing")
    return sections


def read_translations(section):
    header = section["header"]
    if header[0] != "en" or sorted(header) != sorted(LANGUAGES):
        raise TableError(f"[translations] must have the columns en and {', '.join(LANGUAGES[1:])}")
    table = {}
    for number, row in section["rows"]:
        if row["en"] in table:
            raise TableError(f"{number}: a second translation of {row['en']!r}")
        table[row["en"]] = {language: row[language] for language in header if row[language]}
    return table


def localized(text, translations):
    """A dictionary of the languages that have the text, or the text itself when only English has it."""
    texts = translations.get(text)
    if not texts or set(texts) == {"en"}:
        return text
    return {language: texts[language] for language in LANGUAGES if language in texts}


def list_option(cell, list_key, number, column):
    if cell == "-":
        return None
    if cell.startswith("="):
        value = cell[1:].strip()
        return {"Customizable": False, "DefaultValue": value, list_key: [value]}
    values, current = [], None
    for entry in (part.strip() for part in cell.split(",")):
        if entry.endswith("*"):
            entry = entry[:-1].strip()
            if current is not None:
                raise TableError(f"{number}: {column} marks two current values")
            current = entry
        if not entry:
            raise TableError(f"{number}: {column} has an empty value")
        values.append(entry)
    if len(set(values)) != len(values):
        raise TableError(f"{number}: {column} offers a value twice")
    return {"Customizable": len(values) > 1, "DefaultValue": current or values[0], list_key: values}


def bitrate_option(cell, number):
    if cell == "-":
        return None
    match = BITRATE.match(cell)
    if not match:
        raise TableError(f"{number}: VideoQuality {cell!r} is not "
                         "'<kbps> in <min>..<max> phases <p0>/<p1>/<p2> [VBR|CBR [editable]]'")
    minimum, maximum = int(match["min"]), int(match["max"])
    numbers = [int(match[key]) for key in ("current", "p0", "p1", "p2")]
    if minimum > maximum or any(not minimum <= n <= maximum for n in numbers):
        raise TableError(f"{number}: VideoQuality bitrates must lie in {minimum}..{maximum}")
    model = {"DefaultValue": match["model"] or "CBR", "Editable": bool(match["editable"])}
    if match["editable"]:
        model["SupportModels"] = ["VBR", "CBR"]
    return {
        "Customizable": not match["fixed"],
        "DefaultValue": match["current"],
        "MinVideoBitrate": minimum,
        "MaxVideoBitrate": maximum,
        "VideoBitratePhases": [match["p0"], match["p1"], match["p2"]],
        "BitrateModel": model,
    }


def composed(template, device, translations, where, names_device=True):
    """The English text of template with the device put in; its other languages go into translations.
    A title names its device when it has one; a description may leave it out."""
    texts = translations.get(template, {})
    if set(texts) != set(LANGUAGES):
        raise TableError(f"{where}: {template!r} needs a translation in every language")
    if "{device}" in template and device == "-" or names_device and "{device}" not in template and device != "-":
        raise TableError(f"{where}: {template!r} and the device {device!r} do not go together")
    names = translations.get(device, {})
    result = {language: text.replace("{device}", names.get(language, device)) for language, text in texts.items()}
    if translations.setdefault(result["en"], result) != result:
        raise TableError(f"{where}: {result['en']!r} is translated otherwise elsewhere")
    return result["en"]


def expand_dvd_profiles(sections, translations):
    """Profile rows from [dvd profiles]: each row is a device on a kind, whose cells it inherits."""
    if "dvd profiles" not in sections:
        return
    kinds = {}
    for where, kind in sections.get("dvd kinds", {"rows": []})["rows"]:
        if kinds.setdefault(kind["Kind"], kind) is not kind:
            raise TableError(f"{where}: a second kind {kind['Kind']!r}")
    for where, row in sections["dvd profiles"]["rows"]:
        kind = kinds.get(row["Kind"])
        if kind is None:
            raise TableError(f"{where}: no kind {row['Kind']!r}")
        profile = {column: value for column, value in kind.items() if column != "Kind"}
        for column in ("Resolution", "Suffix", "Icon"):
            if row[column] != "-":
                profile[column] = row[column]
        title = row["Title"] if row["Title"] != "-" else kind["Title"]
        profile.update({
            "Type": "dvd",
            "File": row["File"],
            "ID": row["ID"],
            "Builder": row["Builder"],
            "Title": composed(title, row["Device"], translations, where),
            "Description": composed(kind["Description"], row["Device"], translations, where, names_device=False),
        })
        sections["profiles"]["rows"].append((where, profile))


def build_profiles(section, translations):
    profiles = {kind: {} for kind in TYPE_FOLDERS}
    ids = {}
    for number, row in section["rows"]:
        kind = row["Type"]
        if kind not in TYPE_FOLDERS:
            raise TableError(f"{number}: unknown profile type {kind!r}")
        name = row["File"]
        if not re.fullmatch(r"[A-Za-z0-9_]+_profile", name):
            raise TableError(f"{number}: the file name {name!r} must be letters, digits and _ ending in _profile")
        if name in profiles[kind]:
            raise TableError(f"{number}: a second profile file {name!r}")
        global_id = int(row["ID"])
        if global_id < 1000000:
            raise TableError(f"{number}: GlobalID {global_id} names no major category")
        if global_id in ids:
            raise TableError(f"{number}: GlobalID {global_id} is already used at {ids[global_id]}")
        ids[global_id] = number
        phase = int(row["Phase"])
        if phase not in (0, 1, 2):
            raise TableError(f"{number}: quality phase {phase} is not 0, 1 or 2")
        flags = [] if row["Flags"] == "-" else row["Flags"].split()
        for flag in flags:
            if flag not in FLAG_KEYS:
                raise TableError(f"{number}: unknown flag {flag!r}")
        profile = {
            "ID": global_id,
            "Titles": localized(row["Title"], translations),
            "Descriptions": localized(row["Description"], translations),
            "IconID": row["Icon"],
            "FileFormat": row["Format"],
            "FileNameSuffix": row["Suffix"],
            "ArgvAssembler": row["Builder"],
            "Version": "1.0",
            "QualityPhase": phase,
        }
        for flag, key in FLAG_KEYS.items():
            profile[key] = flag in flags
        quality = bitrate_option(row["VideoQuality"], number)
        if quality:
            profile["VideoQuality"] = quality
        for key, list_key, column in LIST_OPTIONS:
            option = list_option(row[column], list_key, number, column)
            if option:
                profile[key] = option
        profiles[kind][name] = profile
    return profiles


def build_categories(section, profiles, translations):
    categories = {kind: {"major": [], "secondary": []} for kind in TYPE_FOLDERS}
    pending = []
    for number, row in section["rows"]:
        kind, level = row["Type"], row["Level"]
        if kind not in TYPE_FOLDERS or level not in ("major", "secondary"):
            raise TableError(f"{number}: unknown type or level {kind!r} {level!r}")
        if row["Members"] not in ("profiles", "categories"):
            raise TableError(f"{number}: Members must be profiles or categories")
        if level == "secondary" and row["Members"] != "profiles":
            raise TableError(f"{number}: a secondary category lists profiles")
        content = [entry.strip() for entry in row["Content"].split(",") if entry.strip()]
        item = {
            "ID": row["ID"],
            "Title": localized(row["Title"], translations),
            "IconID": row["Icon"],
            "Content": content,
            "ContentMemberType": "Specified" if row["Members"] == "profiles" else "Categories",
            "ProfileDefaultIDX": int(row["DefaultIndex"]),
        }
        if row["Membership"] != "-":
            item["Membership"] = row["Membership"]
        if any(existing["ID"] == item["ID"] for existing in categories[kind][level]):
            raise TableError(f"{number}: a second {level} category {item['ID']!r}")
        if row["Members"] == "profiles" and not 0 <= item["ProfileDefaultIDX"] < max(len(content), 1):
            raise TableError(f"{number}: DefaultIndex lies outside the content")
        categories[kind][level].append(item)
        pending.append((number, kind, row["Members"], content))
    for number, kind, members, content in pending:
        secondary_ids = {item["ID"] for item in categories[kind]["secondary"]}
        for entry in content:
            known = profiles[kind] if members == "profiles" else secondary_ids
            if entry not in known:
                raise TableError(f"{number}: {entry!r} names no {kind} {members[:-1] if members == 'profiles' else 'secondary category'}")
    return categories


def write_if_changed(path, payload, written):
    written.add(os.path.abspath(path))
    try:
        with open(path, "rb") as existing:
            if existing.read() == payload:
                os.utime(path)  # newer than the table, so the build does not run this again
                return
    except FileNotFoundError:
        pass
    temporary = path + ".tmp"
    with open(temporary, "wb") as output:
        output.write(payload)
    os.replace(temporary, path)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    tables, output = sys.argv[1:-1], sys.argv[-1]
    try:
        sections = read_sections(tables)
        translations = read_translations(sections["translations"])
        expand_dvd_profiles(sections, translations)
        profiles = build_profiles(sections["profiles"], translations)
        categories = build_categories(sections["categories"], profiles, translations)
    except (TableError, ValueError) as error:
        sys.exit(f"profile catalogue: {error}")

    for kind, folder_name in TYPE_FOLDERS.items():
        folder = os.path.join(output, folder_name)
        os.makedirs(folder, exist_ok=True)
        written = set()
        for name, profile in profiles[kind].items():
            write_if_changed(os.path.join(folder, name + ".plist"), plistlib.dumps(profile), written)
        write_if_changed(os.path.join(folder, "Category_Major_Profile.plist"),
                         plistlib.dumps(categories[kind]["major"]), written)
        write_if_changed(os.path.join(folder, "Category_Secondary_Profile.plist"),
                         plistlib.dumps(categories[kind]["secondary"]), written)
        for entry in os.listdir(folder):
            path = os.path.abspath(os.path.join(folder, entry))
            if entry.endswith(".plist") and path not in written:
                os.remove(path)


if __name__ == "__main__":
    main()
