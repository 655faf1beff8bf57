import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PASSWORD_NEEDED_EVENT, PasswordPrompt, fileNameOf } from "../../src/viewer/PasswordPrompt";
import { installNative, type NativeMock } from "../helpers/nativeMock";

let native: NativeMock | undefined;
afterEach(() => native?.restore());

const emitWith = (n: NativeMock, payload: unknown) => n.listeners.get(PASSWORD_NEEDED_EVENT)?.forEach((h) => h(payload));

describe("PasswordPrompt", () => {
  it("asks when the core says a document needs a password, retries a wrong one, then opens it", async () => {
    native = installNative({
      unlock_pdf: (args) => {
        if (args.password !== "secret") throw new Error("Failed to open PDF: Password required or incorrect password");
        return { path: args.path, page_count: 1, pages: [], has_digital_signatures: false };
      },
    });
    const opened = vi.fn();
    render(<PasswordPrompt onUnlocked={opened} />);
    expect(screen.queryByTestId("password-dialog")).toBeNull();
    act(() => emitWith(native!, { path: "/docs/locked.pdf" }));
    expect(screen.getByTestId("password-dialog").textContent).toContain("“locked.pdf” is protected");

    const type = async (text: string) => {
      fireEvent.change(screen.getByTestId("password-input"), { target: { value: text } });
      await act(async () => fireEvent.click(screen.getByTestId("password-submit")));
    };
    await type("guess");
    expect(screen.getByTestId("password-error").textContent).toBe("That password is not right. Try again.");
    expect((screen.getByTestId("password-input") as HTMLInputElement).value).toBe("");
    expect(opened).not.toHaveBeenCalled();
    await type("secret");
    expect(screen.queryByTestId("password-dialog")).toBeNull();
    expect(opened).toHaveBeenCalledWith("/docs/locked.pdf");
    expect(native.calls("unlock_pdf")).toEqual([
      { path: "/docs/locked.pdf", password: "guess" },
      { path: "/docs/locked.pdf", password: "secret" },
    ]);
  });

  it("shows another failure in the dialog as the core words it", async () => {
    native = installNative({
      unlock_pdf: () => {
        throw new Error("Failed to open PDF: No such file or directory");
      },
    });
    render(<PasswordPrompt onUnlocked={() => {}} />);
    act(() => emitWith(native!, { path: "/docs/gone.pdf" }));
    fireEvent.change(screen.getByTestId("password-input"), { target: { value: "x" } });
    await act(async () => fireEvent.click(screen.getByTestId("password-submit")));
    expect(screen.getByTestId("password-error").textContent).toBe("Failed to open PDF: No such file or directory");
  });

  it.each([
    ["/a/b/c.pdf", "c.pdf"],
    ["C:\\docs\\d.pdf", "d.pdf"],
    ["plain.pdf", "plain.pdf"],
  ])("names %s as %s", (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});
