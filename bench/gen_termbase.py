#!/usr/bin/env python3
"""Write a synthetic multilingual TBX term base and the glossary it must produce.

usage: gen_termbase.py N_ENTRIES SEED OUT_TBX OUT_EXPECTED

The term base looks like a vendor's collection export: CR LF line ends,
indented markup, one termEntry per concept with an en-US langSet (definition,
term, part of speech) followed by a langSet in another language (term, part of
speech). A few percent of the entries carry entity or character references,
CDATA sections, line breaks or inline markup inside the text.

The expected glossary has one row per termEntry:
source term TAB source note TAB source definition TAB target term LF,
each field being the element's own character data after XML parsing.
Output is identical for identical N_ENTRIES and SEED.
"""
import random
import sys

EN_WORDS = """account action adapter address alert application archive attachment
audit backup bandwidth batch binary bookmark browser buffer cache calendar
certificate channel checkbox clipboard cluster column command component
connection console contact container content context control cookie credential
cursor dashboard database default desktop device dialog directory display
document domain download driver editor encryption endpoint event extension
feature field file filter firewall folder font format gateway gesture graph
header history host icon identity image index inbox input instance interface
keyboard label layer layout library license link list log mailbox manifest
menu message metadata monitor network node notification object option package
pane parameter partition password path permission pointer policy port preview
printer process profile project property protocol proxy query queue record
region registry release report repository request resource ribbon role router
sandbox schema screen script scrollbar search section selection sensor server
service session setting shortcut signature slide snapshot socket source
spreadsheet status storage stream subscription switch sync tab table tablet
task template tenant thread thumbnail timeline token toolbar topic trace
transaction trigger upload user value version view volume wallpaper widget
window wizard workbook workspace zone""".split()

EN_FILLER = """a an the of to for in on with by from that which is are can be used
when if or and any each one more this its into only also may""".split()

POS = ["Noun"] * 6 + ["Verb"] * 2 + ["Adjective", "Adverb", "Proper Noun"]

# (xml:lang, words, word separator)
TARGETS = [
    ("de-DE", "Konto Aktion Adapter Adresse Warnung Anwendung Archiv Anhang Überprüfung "
              "Sicherung Bandbreite Stapel Lesezeichen Zwischenspeicher Kalender Zertifikat "
              "Kontrollkästchen Zwischenablage Spalte Befehl Schaltfläche Oberfläche Größe "
              "Schlüssel Übersicht Benutzeroberfläche Einstellungen Verknüpfung Gerät Ordner "
              "Dateiübertragung Menüleiste Prüfsumme Änderung Löschen Öffnen", " "),
    ("ja-JP", "アカウント 操作 アダプター アドレス 警告 アプリケーション アーカイブ 添付ファイル "
              "監査 バックアップ 帯域幅 ブックマーク キャッシュ カレンダー 証明書 チェックボックス "
              "クリップボード 列 コマンド 接続 設定 既定 デバイス ダイアログ ディレクトリ 表示 "
              "文書 ドメイン 暗号化 拡張機能 機能 ファイル 𠮷 フォルダー 書式", ""),
    ("ar-SA", "حساب إجراء محول عنوان تنبيه تطبيق أرشيف مرفق تدقيق نسخ احتياطي عرض النطاق "
              "دفعة إشارة مرجعية ذاكرة تقويم شهادة قناة خانة اختيار حافظة عمود أمر اتصال "
              "إعدادات جهاز مربع حوار دليل ملف مجلد خط", " "),
    ("ru-RU", "учётная запись действие адаптер адрес оповещение приложение архив вложение "
              "аудит резервная копия пропускная способность пакет закладка кэш календарь "
              "сертификат канал флажок буфер обмена столбец команда подключение параметр "
              "устройство диалоговое окно каталог файл папка шрифт объём", " "),
    ("fr-FR", "compte action adaptateur adresse alerte application archive pièce jointe "
              "audit sauvegarde bande passante lot signet mémoire cache calendrier certificat "
              "canal case à cocher presse-papiers colonne commande connexion paramètre "
              "périphérique boîte de dialogue répertoire fichier dossier police écran", " "),
    ("zh-CN", "帐户 操作 适配器 地址 警报 应用程序 存档 附件 审核 备份 带宽 批处理 书签 缓存 "
              "日历 证书 通道 复选框 剪贴板 列 命令 连接 设置 设备 对话框 目录 文件 文件夹 字体", ""),
    ("ko-KR", "계정 작업 어댑터 주소 경고 응용 프로그램 보관 첨부 파일 감사 백업 대역폭 일괄 "
              "책갈피 캐시 달력 인증서 채널 확인란 클립보드 열 명령 연결 설정 장치 대화 상자", " "),
    ("el-GR", "λογαριασμός ενέργεια προσαρμογέας διεύθυνση ειδοποίηση εφαρμογή αρχειοθήκη "
              "συνημμένο έλεγχος αντίγραφο ασφαλείας εύρος ζώνης δέσμη σελιδοδείκτης μνήμη "
              "ημερολόγιο πιστοποιητικό κανάλι πλαίσιο ελέγχου πρόχειρο στήλη εντολή σύνδεση", " "),
    ("he-IL", "חשבון פעולה מתאם כתובת התראה יישום ארכיון קובץ מצורף ביקורת גיבוי רוחב פס "
              "אצווה סימניה מטמון לוח שנה אישור ערוץ תיבת סימון לוח עמודה פקודה חיבור", " "),
    ("pl-PL", "konto akcja karta adres alert aplikacja archiwum załącznik inspekcja kopia "
              "zapasowa przepustowość partia zakładka pamięć podręczna kalendarz certyfikat "
              "kanał pole wyboru schowek kolumna polecenie połączenie ustawienie źródło żądanie", " "),
    ("hi-IN", "खाता क्रिया एडाप्टर पता चेतावनी अनुप्रयोग संग्रह अनुलग्नक ऑडिट बैकअप बैंडविड्थ "
              "बुकमार्क कैश कैलेंडर प्रमाणपत्र चैनल चेकबॉक्स क्लिपबोर्ड स्तंभ आदेश कनेक्शन", " "),
    ("th-TH", "บัญชี การดำเนินการ อะแดปเตอร์ ที่อยู่ การแจ้งเตือน แอปพลิเคชัน ที่เก็บถาวร "
              "สิ่งที่แนบมา การตรวจสอบ การสำรองข้อมูล แบนด์วิดท์ บุ๊กมาร์ก แคช ปฏิทิน ใบรับรอง", ""),
]
TARGETS = [(lang, words.split(), sep) for lang, words, sep in TARGETS]

# (as written in the file, as the parser reports it)
REFS = [("&amp;", "&"), ("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"),
        ("&#233;", "é"), ("&#xE9;", "é"), ("&#8482;", "™"), ("&#x1F4C1;", "\U0001F4C1")]
CDATA = [("<Ctrl>+<Alt>+<Del>", "<Ctrl>+<Alt>+<Del>"),
         ('if (a < b && c > d) return "none";', 'if (a < b && c > d) return "none";'),
         ("&amp; stays as written", "&amp; stays as written"),
         ("first line\r\nsecond line", "first line\nsecond line")]
INLINE = ('Press <hi type="bold">Enter</hi> to confirm.', "Press  to confirm.")

NL = "\r\n"
HEADER = NL.join([
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<!DOCTYPE martif SYSTEM "TBXcoreStructV02.dtd">',
    '<martif type="TBX" xml:lang="en-US">',
    "  <martifHeader>",
    "    <fileDesc>",
    "      <sourceDesc>",
    "        <p>Synthetic multilingual term collection ({n} entries, seed {seed})</p>",
    "      </sourceDesc>",
    "    </fileDesc>",
    "    <encodingDesc>",
    '      <p type="XCSURI">TBXXCSV02.xcs</p>',
    "    </encodingDesc>",
    "  </martifHeader>",
    "  <text>",
    "    <body>", ""])
FOOTER = NL.join(["    </body>", "  </text>", "</martif>", ""])

ENTRY = """      <termEntry id="TE-{i:08d}">
        <langSet xml:lang="en-US">
          <descripGrp>
            <descrip type="definition">{def_x}</descrip>
          </descripGrp>
          <ntig>
            <termGrp>
              <term>{term_x}</term>
              <termNote type="partOfSpeech">{pos}</termNote>
            </termGrp>
          </ntig>
        </langSet>
        <langSet xml:lang="{lang}">
          <ntig>
            <termGrp>
              <term>{tgt_x}</term>
              <termNote type="partOfSpeech">{pos}</termNote>
            </termGrp>
          </ntig>
        </langSet>
      </termEntry>
""".replace("\n", NL)


def with_ref(rng, words):
    """Join words with a reference in the middle: (xml, text)."""
    xml, text = rng.choice(REFS)
    cut = rng.randrange(len(words) + 1)
    left, right = " ".join(words[:cut]), " ".join(words[cut:])
    return (" ".join(filter(None, [left, xml, right])),
            " ".join(filter(None, [left, text, right])))


def sentence(rng, k):
    words = rng.choices(EN_WORDS + EN_FILLER, k=k)
    return " ".join(words).capitalize() + "."


def entry(rng, i):
    r = rng.random  # each special case draws its own number, so rates stay independent

    words = rng.choices(EN_WORDS, k=rng.choice((1, 1, 2, 2, 2, 3)))
    if r() < 0.02:
        term_x, term_t = with_ref(rng, words)
    else:
        term_x = term_t = " ".join(words)
    if r() < 0.005:  # stray trailing blank, as found in real exports
        term_x += " "
        term_t += " "

    def_x = def_t = sentence(rng, rng.randrange(9, 22))
    if r() < 0.03:
        x, t = with_ref(rng, rng.choices(EN_WORDS, k=2))
        def_x, def_t = f"{def_x} {x}.", f"{def_t} {t}."
    if r() < 0.02:
        x, t = rng.choice(CDATA)
        def_x, def_t = f"{def_x} <![CDATA[{x}]]>", f"{def_t} {t}"
    if r() < 0.01:  # definition spanning two lines of the file
        s = sentence(rng, 8)
        def_x, def_t = f"{def_x}{NL}{s}", f"{def_t}\n{s}"
    if r() < 0.003:  # lone CR inside the text
        s = sentence(rng, 6)
        def_x, def_t = f"{def_x}\r{s}", f"{def_t}\n{s}"
    if r() < 0.005:  # inline markup: its text is not part of the definition
        def_x, def_t = f"{def_x} {INLINE[0]}", f"{def_t} {INLINE[1]}"

    pos = rng.choice(POS)
    lang, vocab, sep = TARGETS[i % len(TARGETS)]
    tw = rng.choices(vocab, k=rng.choice((1, 2, 2, 3)))
    if r() < 0.01:
        tgt_x, tgt_t = with_ref(rng, tw)
    else:
        tgt_x = tgt_t = sep.join(tw)

    xml = ENTRY.format(i=i, def_x=def_x, term_x=term_x, pos=pos, lang=lang, tgt_x=tgt_x)
    return xml, f"{term_t}\t{pos}\t{def_t}\t{tgt_t}\n"


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n\n")[1])
    n, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    with open(sys.argv[3], "wb") as tbx, open(sys.argv[4], "wb") as exp:
        tbx.write(HEADER.format(n=n, seed=seed).encode())
        batch = 2000
        for start in range(0, n, batch):
            pairs = [entry(rng, i) for i in range(start, min(n, start + batch))]
            tbx.write("".join(p[0] for p in pairs).encode())
            exp.write("".join(p[1] for p in pairs).encode())
        tbx.write(FOOTER.encode())


if __name__ == "__main__":
    main()
