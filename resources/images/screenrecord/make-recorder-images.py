#!/usr/bin/env python3
"""Draws the recorders' pictures as SVG files into this folder: the screen recorder's crop, record,
stop, open folder and settings buttons and the camera recorder's record (blue when idle, red while
recording) and settings buttons, each normal (_nor), under the mouse (_on) and pressed (_down), and
the background of the camera recorder's time display."""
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
    "CR_video_blue": lambda ink: (
        f'<rect x="9" y="15" width="21" height="18" rx="3" fill="#3f7fe8" stroke="{ink}" stroke-width="2.5"/>'
        f'<path d="M30 21 L39 16 V32 L30 27 Z" fill="#3f7fe8" stroke="{ink}" stroke-width="2.5" stroke-linejoin="round"/>'),
    "CR_video_red": lambda ink: (
        f'<rect x="9" y="15" width="21" height="18" rx="3" fill="#e04040" stroke="{ink}" stroke-width="2.5"/>'
        f'<path d="M30 21 L39 16 V32 L30 27 Z" fill="#e04040" stroke="{ink}" stroke-width="2.5" stroke-linejoin="round"/>'),
}
SYMBOLS["CR_setting"] = SYMBOLS["sr_setting"]

# The time display's background: three dark slots with colons between them; the digits are drawn
# at x 14, 57 and 99 from the bottom left, 22 up.
TIMER_BACKGROUND = (
    '<svg xmlns="http://www.w3.org/2000/svg" width="140" height="68" viewBox="0 0 140 68">\n'
    '  <rect x="1" y="1" width="138" height="66" rx="10" fill="#23262d" stroke="#4b5462" stroke-width="2"/>\n'
    + "".join(f'  <rect x="{x}" y="12" width="34" height="40" rx="5" fill="#363b46"/>\n' for x in (10, 53, 95))
    + "".join(f'  <circle cx="{x}" cy="{y}" r="2.2" fill="#aab2c0"/>\n' for x in (48.5, 91) for y in (27, 38))
    + "</svg>\n")


def main():
    for name, symbol in SYMBOLS.items():
        for face, (ground, ink) in FACES.items():
            svg = (
                '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">\n'
                f'  <rect x="2" y="2" width="44" height="44" rx="10" fill="{ground}"/>\n'
                f"  {symbol(ink)}\n"
                "</svg>\n")
            (HERE / f"{name}_{face}.svg").write_text(svg)
    (HERE / "CR_timer_background.svg").write_text(TIMER_BACKGROUND)


if __name__ == "__main__":
    main()
