import type { FieldValues } from "../ipc/records";

/**
 * Replaces "{{key}}" by the field's value and then "{{name}}" by the template name, in one
 * pass over the original text: an inserted value is never searched again, so a value that
 * holds "{{other}}" or "$&" stays as typed. Fields come first, so a field named "name" wins
 * over the template name; placeholders without a value stay as written.
 */
export function fillPlaceholders(
  text: string,
  fields?: FieldValues | null,
  name?: string | null,
): string {
  const entries = Object.entries(fields ?? {});
  const nameToken = "{{name}}";
  let out = "";
  let i = 0;
  while (i < text.length) {
    if (text.startsWith("{{", i)) {
      let replaced = false;
      for (const [key, value] of entries) {
        const token = "{{" + key + "}}";
        if (text.startsWith(token, i)) {
          out += String(value);
          i += token.length;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
      if (name && text.startsWith(nameToken, i)) {
        out += name;
        i += nameToken.length;
        continue;
      }
    }
    out += text[i];
    i += 1;
  }
  return out;
}
