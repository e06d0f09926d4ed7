/*
 * Holds the show's slide texts as constants: a table indexed by slot number and three single texts
 * used by name. Each literal goes through Slide, and its layout is part of the string, with spaces
 * placing the words and breaks making the lines. A break at the start leaves an empty line above
 * the words, and two in a row leave one between lines. The header's extern declarations give these
 * constexpr objects external linkage, so the include has to come before the definitions.
 */
#include "intro/slide_texts.h"

#include <string_view>

namespace vurmat::intro {

namespace {

// The texts are written as UTF-8; "■" (U+25A0) is code page 437's character 254, which breaks
// the line. Leading spaces centre a line by hand: a slide line holds 22 characters.
constexpr gfx::SlideText Slide(std::string_view utf8) {
  // Evaluated at compile time for the constants below, so a text that FromUtf8 cannot convert in a
  // constant expression stops the build.
  return gfx::SlideText::FromUtf8(utf8);
}

}  // namespace

// An entry's position is its slot number, so adding or removing one in the middle shifts the slots
// after it. Count characters, not bytes, when centring: "ä" takes two bytes in UTF-8 but is one
// character. In slot 0, "kolvarin/brx." has 13 characters, which leaves 9 of the 22 and gives 4
// leading spaces.
constexpr std::array<gfx::SlideText, kSlideSlots> SlideTexts = {
    // 0..3: who presents
    Slide("    kolvarin/brx."),
    Slide("    also known as"),
    Slide("        tuhru"),
    Slide("      presents"),
    // 4..8: credits
    Slide("        koodi:■    Kolvarin/Brx."),
    Slide("      grafiikka:■     Kolvarin/Brx."),
    Slide("       musiikki:■  Nuottirotta/Rasvis■       (kiitos!)"),
    Slide("       tunneli:■     Kierre/Pulu■       (kiitos!)"),
    Slide("        ohjaus:■     Kolvarin/Brx."),
    // 9..12: the greetings begin; the breaks around slot 9 hold it longer
    Slide("■  sattuneesta syystä■   griittaamme ensin■        ryhmiä:■"),
    Slide("tähän väliin asciita."),
    Slide("  ja sitten griitit■  vurmille ilkille:"),
    Slide("     siinä olivat■     vurmat ilkat."),
    // 13..20: the closing words
    Slide("■    mutta meillä on■    myös www-sivut."),
    Slide("    meidät löytää■   kanavilta #ilkka■    ja #vurmaluola."),
    Slide("  älkää kysykö miksi■  kaikki oli vihreää.■    me emme tiedä■      vastausta."),
    Slide("   toisaalta, älkää■    kysykö miten;■    kysykää miksi."),
    Slide("        loppuun■    vurmien ilkien■     huudahduksia"),
    Slide("■       vimpula!"),
    Slide("■   hömppä lentaeae!"),
    Slide("■     moenkijaeaeh!"),
    // 21..29: greeted groups
    Slide("    Hiekkalaatikko"),
    Slide("  Kolmijalkainen Sika"),
    Slide("    Pilvenpiirtäjät"),
    Slide("         Pulu"),
    Slide("         Kuha"),
    Slide("    Lumiukon Pojat"),
    Slide("        Rasvis"),
    Slide("         Nuha"),
    Slide("         Höpö"),
    // 30..33: party organisers
    Slide("   Kinoskekkerit 97■     organizerit"),
    Slide("    Mökkimeno 1997■     organizerit"),
    Slide("     Saunakolo 96■     organizerit"),
    Slide("     Jääjuhla '97■     organizerit"),
    // 34..55: greeted people, most with a remark
    Slide("■     Naukkis/Pulu■■      (hei taas!)■"),
    Slide("■   Huiskula/Rasvis■■   (missä kaapeli?)■"),
    Slide("■         Pötkö■■     (levykkeitä!)■"),
    Slide("■       Ruusunen■■    (hyvää kesää)■"),
    Slide("■    Kaislikko/Nuha■■    (se pitsa oli■    aika kylmää...)"),
    Slide("■        Viuhka■■   (muista kahvit)"),
    Slide(" Tiuku/Lumiukon Pojat■■  (kiitos avusta, ja■   anteeksi se yksi■ kadonnut hiirimatto!)"),
    Slide("■■         Tiku■"),
    Slide("■■        Lörppä■■"),
    Slide("■■       Mustikka■"),
    Slide("■     Hurjasti/Kuha■■  (koska uusi demo?)"),
    Slide("■■    Pulkkis/Rasvis"),
    Slide("■■    Kuppari/Rasvis"),
    Slide("■      Tahmatassu■■     (terveisiä!)"),
    Slide("■   Sieppari/Rasvis■■    (ensi kerralla■   ihan oikeasti!)"),
    Slide("■        Kipinä■■    (ei unohdettu!)"),
    Slide("■    Rouskutin/Höpö■■  (sori viime kerta!)"),
    Slide("■■      Hiljaisuus"),
    Slide("■    Tuikkija/Kuha■■    (anna kaapeli!)"),
    Slide("■■        Kurppa"),
    Slide("■       Vilkutin■■      (hei vaan!)"),
    Slide("■       Pimpula■■      (nähdään!)"),
    // 56..60: the last greetings
    Slide("         tytöt:■■Mansikka (halauksia!)■    Tilhi (kiitos!)"),
    Slide("■   ja griitit vielä■teille, jotka luulette,■      että olen■    wanna be elite."),
    Slide("■■    minä olen elite,"),
    Slide("■■       ja pelle."),
    Slide("■■   huoran paeaeaea!"),
};

constexpr gfx::SlideText kAnIntroCalled = Slide("   an intro called");
// One text with a break in it: the 12 characters of the first line sit exactly centred after 5
// spaces, and the 11 of the second take the same 5.
constexpr gfx::SlideText kTitleText = Slide("     vimpulaparvi■     plorakossa!");
constexpr gfx::SlideText kOnTheMic = Slide(" vimpula on the mic! ");

}  // namespace vurmat::intro
