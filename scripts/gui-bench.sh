#!/usr/bin/env bash
# Main window figures under Wine with a library of 5000 templates: start-up
# until the window shows, one keystroke in the search box (list rebuilt and
# painted), saving one template.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target gui_driver quillmar-revuzeverar quillmar-wine-uia >/dev/null
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
wine_env_up
trap wine_env_down EXIT
python3 - "$QUILLMAR_WINE_ROOT/library-5000.json" <<'PY'
import json, sys, uuid
snippets = [{"dynamicQR": False, "hotkeySlot": 0, "id": str(uuid.UUID(int=i + 1)).upper(),
             "quickReply": False, "title": f"Báo giá {i}", "trigger": f";mau{i}",
             "text": f"Chào anh/chị {{ten_khach}}, báo giá sản phẩm số {i}: " + "nội dung dài " * 40}
            for i in range(5000)]
doc = {"version": 1, "createdAt": 787000000, "snippets": snippets, "images": [],
       "qrProfile": {"accountName": "", "accountNumber": "", "amount": "", "bankID": "",
                     "defaultMemo": "", "randomMemo": True}}
open(sys.argv[1], "w", encoding="utf-8").write(json.dumps(doc, ensure_ascii=False, indent=2))
PY
cp tests/gui/bench/main-window.txt "$QUILLMAR_WINE_ROOT/"
wine build/windows/bin/gui_driver.exe "Z:$QUILLMAR_WINE_ROOT/main-window.txt" | tr -d '\r'
