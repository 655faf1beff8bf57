/** The `data-testid` of a template's palette card: "stamp-" + name in lower case, blanks as "-". */
export function stampCardTestId(name: string): string {
  return "stamp-" + name.toLowerCase().replace(/\s+/g, "-");
}
