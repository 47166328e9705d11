#pragma once
// Rule inference over the knowledge base: the conclusions of the document's rules as a text.

// Fires the document's rules over its known facts and leaves the conclusions in
// g_replyBuffer: message 657 ("Conclusion") and ":\n", then one line
// "<concept> <relation> <value>\n" per derived fact of a displayed concept, last derived
// first (numbers with g_decimals decimals, texts as they are); an empty text when no rule
// fires. The rules are walked once, in list order: a rule fires at most once, facts derived
// by earlier rules count for later ones, and a rule whose premises only a later rule derives
// does not fire. Stored projects rely on this order of results, so the walk is not repeated
// until nothing changes. The document's fact list is the same afterwards.
void InferExpertise();
