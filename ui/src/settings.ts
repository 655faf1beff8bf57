// Built-in addresses and texts the interface uses; the same values as the native settings.
export const PRODUCT_NAME = "Vellumark";
export const PRODUCT_TAGLINE = "Stamp, approve and file your invoices";
export const PRODUCT_SITE_URL = "https://vellumark.app";
export const UPDATE_CHECK_URL = "https://vellumark.app/latest.json";
export const DOWNLOAD_PAGE_URL = "https://vellumark.app/download";
export const FEEDBACK_ENDPOINT = "https://vellumark.app/api/feedback";
export const ABOUT_NOTICE = "Copyright \u00a9 2026 Vellumark";
