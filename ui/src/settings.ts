// Built-in addresses and texts the interface uses: the core's own values, handed over by the
// generated contract.
import { PRODUCT } from "@vellumark/contract";

export const PRODUCT_NAME = PRODUCT.name;
export const PRODUCT_TAGLINE = PRODUCT.tagline;
export const PRODUCT_SITE_URL = PRODUCT.siteUrl;
export const UPDATE_CHECK_URL = PRODUCT.updateCheckUrl;
export const DOWNLOAD_PAGE_URL = PRODUCT.downloadPageUrl;
export const FEEDBACK_ENDPOINT = PRODUCT.feedbackEndpoint;
export const ABOUT_NOTICE = PRODUCT.copyright;
