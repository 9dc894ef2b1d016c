#!/usr/bin/env python3
"""Draws the screen recorder's button pictures as SVG files into this folder: crop, record, stop,
open folder and settings, each normal (_nor), under the mouse (_on) and pressed (_down)."""
from pathlib import Path

HERE = Path(__file__).resolve().parent
FACES = {"nor": ("#4b5462", "#ffffff"), "on": ("#3f7fe8", "#ffffff"), "down": ("#2a5bb0", "#dfe8f8")}

SYMBOLS = {
    "sr_crop": lambda ink: (
        f'<path d="M15 8 V33 H40" fill="none" stroke="{ink}" stroke-width="3.5" stroke-linecap="round"/>'
        f'<path d="M8 15 H33 V40" fill="none" stroke="{ink}" stroke-width="3.5" stroke-linecap="round"/>'),
    "sr_video_record": lambda ink: f'<circle cx="24" cy="24" r="11" fill="#e04040" stroke="{ink}" stroke-width="3"/>',
    "sr_stop_record": lambda ink: f'<rect x="14" y="14" width="20" height="20" rx="3" fill="#e04040" stroke="{ink}" stroke-width="3"/>',
    "sr_open_folder": lambda ink: (
        f'<path d="M9 15 H20 L23 18 H39 V35 H9 Z" fill="none" stroke="{ink}" stroke-width="3" stroke-linejoin="round"/>'
        f'<path d="M9 22 H39" stroke="{ink}" stroke-width="2.5"/>'),
    "sr_setting": lambda ink: (
        f'<circle cx="24" cy="24" r="9" fill="none" stroke="{ink}" stroke-width="5" stroke-dasharray="4.7 2.4"/>'
        f'<circle cx="24" cy="24" r="4" fill="{ink}"/>'),
}


def main():
    for name, symbol in SYMBOLS.items():
        for face, (ground, ink) in FACES.items():
            svg = (
                '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">\n'
                f'  <rect x="2" y="2" width="44" height="44" rx="10" fill="{ground}"/>\n'
                f"  {symbol(ink)}\n"
                "</svg>\n")
            (HERE / f"{name}_{face}.svg").write_text(svg)


if __name__ == "__main__":
    main()
