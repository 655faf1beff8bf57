import type { FieldValues } from "../ipc/records";

/**
 * Replaces "{{key}}" by the field's value and "{{name}}" by the template name, in one pass over
 * the original text: an inserted value is never searched again, so a value that holds
 * "{{other}}" or "$&" stays as typed. At each "{{" the fields come first (a field named "name"
 * wins over the template name; where several keys match there, the longest), then "{{name}}",
 * which needs a name that is not empty. Placeholders without a value stay as written. The PDF
 * writer follows the same rule (tests/shared_cases/placeholders.json holds both to it).
 */
export function fillPlaceholders(
  text: string,
  fields?: FieldValues | null,
  name?: string | null,
): string {
  const entries = Object.entries(fields ?? {});
  const nameToken = "{{name}}";
  let out = "";
  let plain = 0; // start of the text not yet copied
  let i = text.indexOf("{{");
  while (i !== -1 && i + 4 <= text.length) {
    let best: [string, string] | undefined;
    for (const entry of entries) {
      const key = entry[0];
      if ((!best || key.length > best[0].length) && text.startsWith("{{" + key + "}}", i)) best = entry;
    }
    let value: string | undefined;
    let length = 0;
    if (best) {
      value = String(best[1]);
      length = best[0].length + 4;
    } else if (name && text.startsWith(nameToken, i)) {
      value = name;
      length = nameToken.length;
    }
    if (value === undefined) {
      i = text.indexOf("{{", i + 1);
      continue;
    }
    out += text.slice(plain, i) + value;
    plain = i + length;
    i = text.indexOf("{{", plain);
  }
  return out + text.slice(plain);
}
